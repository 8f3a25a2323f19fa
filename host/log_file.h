#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kiv::host {

// A log file of bounded size. It is appended to across starts; once a line
// would take it past the bound it becomes NAME.1 (replacing the one kept
// before) and a new file is begun, so at most twice the bound is kept.
//
// The lines hold account names and addresses, so the folder is made
// owner-only (0700) and the file is 0600; a link in the file's place is not
// followed. One thread at a time.
// Writes all of `text` to `fd`, again after an interrupted write; the bytes
// written, fewer when the descriptor takes no more (a full disk, a closed
// pipe).
std::size_t writeAll(int fd, std::string_view text);

class LogFile {
 public:
  LogFile(const std::string& folder, const std::string& name, std::uint64_t maxBytes);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // False when the file could not be opened; writes then go nowhere.
  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // Appends the line and a line feed.
  void write(std::string_view line);

 private:
  void open();
  void startAnew();

  std::string path_;
  std::uint64_t maxBytes_;
  std::uint64_t size_ = 0;
  int fd_ = -1;
};

}  // namespace kiv::host
