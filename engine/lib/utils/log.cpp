#include "lib/utils/log.h"

#include <unistd.h>

#include <ctime>
#include <string>

namespace kiv::engine {
namespace {

// One write(2) per line keeps lines of concurrent tasks whole.
void writeAll(int fd, const std::string& line) {
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// The time stamp of a line, "YYYY/MM/DD hh:mm:ss ": worked out once a second
// per thread, since a route writes several lines within the same second.
std::string_view stampOf(std::time_t now) {
  thread_local std::time_t stampedAt = -1;
  thread_local char stamp[32];
  thread_local std::size_t length = 0;
  if (now != stampedAt) {
    std::tm local{};
    ::localtime_r(&now, &local);
    length = std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &local);
    stampedAt = now;
  }
  return {stamp, length};
}

}  // namespace

void logLine(std::string_view text) {
  const std::string_view stamp = stampOf(std::time(nullptr));
  std::string line;
  line.reserve(stamp.size() + text.size() + 1);
  line.append(stamp);
  line.append(text);
  line.push_back('\n');
  writeAll(STDERR_FILENO, line);
}

void printLine(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  writeAll(STDOUT_FILENO, line);
}

}  // namespace kiv::engine
