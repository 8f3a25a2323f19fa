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

}  // namespace

void logLine(std::string_view text) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  const std::size_t length = std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &local);
  std::string line(stamp, length);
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
