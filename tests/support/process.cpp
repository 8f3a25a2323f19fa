/*
 * Runs programs for tests and watches them through their process id and two output files. A
 * ChildProcess opens a pipe for the child's input and a file each for its output and errors, then
 * starts it through spawn; runProcess builds on that with write, closeInput and wait in turn.
 * Whichever of wait and running first sees the child ended reaps it and stores status_ and
 * reaped_, and later calls go by those two. The polling helper and the descriptor counts work
 * without a ChildProcess.
 */
#include "support/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace kiv::test {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string temporaryPath(const char* tag) {
  // The process id keeps test programs running side by side apart, and the counter does so for
  // calls within one program: /tmp/kiv-test-4321-0-out, then /tmp/kiv-test-4321-1-err.
  static std::atomic<int> counter{0};
  const char* dir = std::getenv("TMPDIR");
  std::ostringstream path;
  path << (dir != nullptr ? dir : "/tmp") << "/kiv-test-" << ::getpid() << "-" << counter++ << "-"
       << tag;
  return path.str();
}

std::vector<char*> environmentWith(const std::vector<std::string>& extra,
                                   std::vector<std::string>& storage) {
  storage.clear();
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    const auto eq = entry.find('=');
    bool overridden = false;
    for (const auto& x : extra) {
      // The comparison takes in the '=', so an extra "PATH=/x" replaces "PATH=/bin" but leaves
      // "PATHS=1" alone.
      if (eq != std::string::npos && x.compare(0, eq + 1, entry, 0, eq + 1) == 0) overridden = true;
    }
    if (!overridden) storage.push_back(entry);
  }
  for (const auto& x : extra) storage.push_back(x);
  std::vector<char*> envp;
  // Pointers are taken once storage has stopped growing, as a reallocation would move the strings.
  // The caller must keep storage alive until the spawn is done.
  for (auto& s : storage) envp.push_back(s.data());
  envp.push_back(nullptr);
  return envp;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
            int inFd, int outFd, int errFd, int closeFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inFd, 0);
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  // A child holding the write end of its own input pipe would never see end of file.
  if (closeFd >= 0) posix_spawn_file_actions_addclose(&actions, closeFd);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> storage;
  auto envp = environmentWith(extraEnv, storage);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error(std::string("spawn failed: ") + std::strerror(rc));
  return pid;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                         const std::string& input, const std::vector<std::string>& extraEnv) {
  ChildProcess child(argv, extraEnv);
  // Output goes to files, so a child that prints a lot while its input is still being written does
  // not block on a full pipe.
  if (!input.empty()) child.write(input);
  child.closeInput();
  ProcessResult result;
  result.exitCode = child.wait(timeout);
  // A child ended by a signal also gives -1, but it is reaped by then, so running() tells it from
  // a timeout.
  if (result.exitCode == -1 && child.running()) {
    result.timedOut = true;
    child.kill();
    child.wait(std::chrono::seconds(5));
  }
  result.out = child.out();
  result.err = child.err();
  return result;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& extraEnv)
    : outPath_(temporaryPath("out")), errPath_(temporaryPath("err")) {
  int pipeFds[2];
  // Close-on-exec keeps these descriptors out of other children, where a stray copy of the write
  // end would hold this child's input open after closeInput. The copies dup2 makes on 0 to 2 lack
  // the flag.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const int outFd = ::open(outPath_.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
  const int errFd = ::open(errPath_.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
  pid_ = spawn(argv, extraEnv, pipeFds[0], outFd, errFd, pipeFds[1]);
  ::close(pipeFds[0]);
  ::close(outFd);
  ::close(errFd);
  inputFd_ = pipeFds[1];
}

ChildProcess::~ChildProcess() {
  closeInput();
  if (!reaped_) {
    kill();
    wait(std::chrono::seconds(5));
  }
  ::unlink(outPath_.c_str());
  ::unlink(errPath_.c_str());
}

void ChildProcess::write(const std::string& text) {
  if (inputFd_ < 0) return;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(inputFd_, text.data() + done, text.size() - done);
    if (n <= 0) {
      if (errno == EINTR) continue;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

void ChildProcess::closeInput() {
  if (inputFd_ >= 0) {
    ::close(inputFd_);
    inputFd_ = -1;
  }
}

std::string ChildProcess::out() const { return readFile(outPath_); }
std::string ChildProcess::err() const { return readFile(errPath_); }

int ChildProcess::wait(std::chrono::milliseconds timeout) {
  if (reaped_) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      // Exit code 3 gives 3; death by a signal gives -1, the same value as a timeout.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return status_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool ChildProcess::running() {
  if (reaped_) return false;
  int status = 0;
  // This call reaps too, so the status must be kept for a later wait.
  const pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    reaped_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
  }
  return true;
}

void ChildProcess::kill(int signal) {
  // Once the child is reaped, the system may give its id to another process.
  if (!reaped_) ::kill(pid_, signal);
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The condition may have come true during the last sleep, and a zero timeout still gets one
  // check.
  return condition();
}

std::string binPath(const std::string& name) { return std::string(KIV_BIN_DIR) + "/" + name; }

namespace {

// The entries of a folder but "." and "..".
int entriesOf(const std::string& folder) {
  int count = 0;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (::readdir(dir) != nullptr) ++count;
    ::closedir(dir);
    count -= 2;
  }
  return count;
}

}  // namespace

int openDescriptorCount() {
  // Less the descriptor of the folder being read.
  return std::max(0, entriesOf("/proc/self/fd") - 1);
}

int openDescriptorCount(pid_t pid) {
  // The descriptor used to read the folder belongs to this process, not to the one counted, so
  // nothing is taken off.
  return std::max(0, entriesOf("/proc/" + std::to_string(pid) + "/fd"));
}

}  // namespace kiv::test
