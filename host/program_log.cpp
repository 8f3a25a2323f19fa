#include "host/program_log.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace kiv::host {
namespace {

// The most of one line held before it is written as it stands.
constexpr std::size_t kLongestLine = 64 * 1024;

// Marks a line of Qt's messages in the pipe; the next character is its level.
constexpr char kMark = '\x01';

char levelOf(QtMsgType type) {
  switch (type) {
    case QtDebugMsg:
      return 'D';
    case QtInfoMsg:
      return 'I';
    case QtWarningMsg:
      return 'W';
    case QtCriticalMsg:
      return 'C';
    case QtFatalMsg:
      return 'F';
  }
  return 'D';
}

const char* wordOf(char level) {
  switch (level) {
    case 'W':
      return "[warning] ";
    case 'C':
      return "[error] ";
    case 'F':
      return "[fatal] ";
    default:
      return "";
  }
}

// Qt's messages, each of its lines marked with the level and the time, in
// one write to standard error (the pipe), so that lines of several threads
// stay whole.
void intoThePipe(QtMsgType type, const QMessageLogContext&, const QString& message) {
  const char level = levelOf(type);
  const QByteArray stamp =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss ")).toUtf8();
  QByteArray lines;
  for (const QString& line : message.split(QLatin1Char('\n'))) {
    lines += kMark;
    lines += level;
    lines += stamp;
    lines += wordOf(level);
    lines += line.toUtf8();
    lines += '\n';
  }
  writeAll(STDERR_FILENO, std::string_view(lines.constData(), lines.size()));
}

}  // namespace

std::string ProgramLog::defaultFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/KIVProxy";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.local/state/KIVProxy";
}

ProgramLog::ProgramLog(const std::string& folder, bool verbose, std::uint64_t maxBytes)
    : file_(folder, "KIV_S5_Proxy.log", maxBytes), verbose_(verbose) {
  int ends[2];
  stop_ = ::eventfd(0, EFD_CLOEXEC);
  // Without the pipe (or a way to stop its reader) the lines stay where they are.
  if (stop_ < 0 || ::pipe2(ends, O_CLOEXEC) != 0) return;
  savedOut_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  savedErr_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  readEnd_ = ends[0];
  std::fflush(stdout);
  ::dup2(ends[1], STDOUT_FILENO);
  ::dup2(ends[1], STDERR_FILENO);
  ::close(ends[1]);
  // Into a pipe standard output would be written only in large blocks.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  previous_ = qInstallMessageHandler(intoThePipe);
  reader_ = std::thread([this] { run(); });

  // Where to look, said once on the terminal.
  if (!file_.isOpen()) {
    toTerminal("log: " + file_.path() + " cannot be opened; only warnings and errors are shown");
  } else if (verbose_) {
    toTerminal("log: " + file_.path());
  } else {
    toTerminal("log: " + file_.path() + " (here only warnings and errors; --verbose for all)");
  }
}

ProgramLog::~ProgramLog() {
  if (!reader_.joinable()) {
    if (stop_ >= 0) ::close(stop_);
    return;
  }
  qInstallMessageHandler(previous_);
  std::fflush(stdout);
  // Standard output and error are the terminal's again. A program this one
  // started may still hold the pipe, so the reader is told to stop rather
  // than waiting for the pipe's end.
  ::dup2(savedOut_, STDOUT_FILENO);
  ::dup2(savedErr_, STDERR_FILENO);
  const std::uint64_t one = 1;
  (void)!::write(stop_, &one, sizeof one);
  reader_.join();
  for (const int fd : {savedOut_, savedErr_, readEnd_, stop_}) ::close(fd);
}

void ProgramLog::run() {
  std::string pending;
  char buffer[16384];
  pollfd watched[2] = {{readEnd_, POLLIN, 0}, {stop_, POLLIN, 0}};
  bool stopping = false;
  while (true) {
    if (!stopping) {
      if (::poll(watched, 2, -1) < 0 && errno != EINTR) break;
      if (watched[1].revents != 0) {
        stopping = true;
        // What is in the pipe now is read; nothing waits for more.
        ::fcntl(readEnd_, F_SETFL, ::fcntl(readEnd_, F_GETFL) | O_NONBLOCK);
      }
      if (watched[0].revents == 0 && !stopping) continue;
    }
    const ssize_t n = ::read(readEnd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      take(std::string_view(pending).substr(start, end - start));
    }
    pending.erase(0, start);
    // A writer that never ends its line (a program started from this one
    // shares the pipe) is written in pieces rather than held without bound.
    if (pending.size() >= kLongestLine) {
      take(pending);
      pending.clear();
    }
  }
  if (!pending.empty()) take(pending);
}

void ProgramLog::take(std::string_view line) {
  char level = 'D';
  if (line.size() >= 2 && line[0] == kMark) {
    level = line[1];
    line.remove_prefix(2);
  }
  file_.write(line);
  const bool alarming = level == 'W' || level == 'C' || level == 'F';
  if (alarming || verbose_) toTerminal(line);
}

void ProgramLog::toTerminal(std::string_view line) {
  // The terminal is where standard error went before the pipe took it.
  if (savedErr_ < 0) return;
  std::string whole(line);
  whole.push_back('\n');
  writeAll(savedErr_, whole);
}

}  // namespace kiv::host
