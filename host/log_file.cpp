/*
 * Appends lines to a file through a raw descriptor, counting the bytes in size_ so that the bound
 * is checked without asking the file system. The constructor and startAnew() both go through
 * open(), which sets fd_ and size_. When opening fails, fd_ stays negative and write() drops its
 * lines.
 */
#include "host/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kiv::host {

LogFile::LogFile(const std::string& folder, const std::string& name, std::uint64_t maxBytes)
    : path_(folder + "/" + name), maxBytes_(maxBytes) {
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  ::chmod(folder.c_str(), 0700);
  open();
}

LogFile::~LogFile() {
  if (fd_ >= 0) ::close(fd_);
}

void LogFile::open() {
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return;
  // A file left by an older run may have been made with another mode.
  ::fchmod(fd_, 0600);
  struct stat info {};
  size_ = ::fstat(fd_, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

std::size_t writeAll(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void LogFile::startAnew() {
  ::close(fd_);
  fd_ = -1;
  // If the rename fails, open() finds the full file again and takes its real size, so the next
  // write tries once more.
  std::rename(path_.c_str(), (path_ + ".1").c_str());
  open();
}

void LogFile::write(std::string_view line) {
  if (fd_ < 0) return;
  // With maxBytes_ 100 and size_ 90, a 9-byte line still fits with its line feed; a 10-byte one
  // starts a new file. An empty file takes a line of any length.
  if (size_ > 0 && size_ + line.size() + 1 > maxBytes_) startAnew();
  if (fd_ < 0) return;
  std::string whole(line);
  whole.push_back('\n');
  // A full disk loses the line; the program goes on.
  size_ += writeAll(fd_, whole);
}

}  // namespace kiv::host
