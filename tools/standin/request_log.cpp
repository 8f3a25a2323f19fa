/*
 * Stamps each entry with the time, writes it to the optional file, keeps it in a bounded queue and
 * wakes the waiting threads. One mutex covers both file and queue, so they hold the entries in the
 * same order.
 */
#include "request_log.h"

#include <stdexcept>

namespace kiv::standin {

RequestLog::RequestLog(const std::string& filePath) {
  if (filePath.empty()) return;
  file_.open(filePath, std::ios::app);
  if (!file_) throw std::runtime_error("can't open the request log " + filePath);
}

void RequestLog::append(LogEntry entry) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  entry["time_ms"] = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  // Serialised before the lock; bytes that are not UTF-8 are replaced, not thrown on.
  const std::string line =
      file_.is_open() ? entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                      : std::string();
  {
    std::lock_guard lock(mutex_);
    if (file_.is_open()) {
      file_ << line << '\n';
      file_.flush();
    }
    entries_.push_back(std::move(entry));
    // Each call adds one entry, so dropping one is enough to keep the limit.
    if (entries_.size() > kMemoryLimit) entries_.pop_front();
  }
  // Wakes all waiters, because each looks for a match of its own.
  appended_.notify_all();
}

std::vector<LogEntry> RequestLog::entries() const {
  std::lock_guard lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

// Empties the memory only; lines already in the file stay.
void RequestLog::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

std::optional<LogEntry> RequestLog::waitFor(const std::function<bool(const LogEntry&)>& match,
                                            std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  std::optional<LogEntry> found;
  // The check runs before the first wait, so an entry recorded earlier matches at once. `match`
  // runs with the mutex held and must not call back into this log.
  appended_.wait_for(lock, timeout, [&] {
    for (const auto& entry : entries_) {
      if (match(entry)) {
        found = entry;
        return true;
      }
    }
    return false;
  });
  return found;
}

}  // namespace kiv::standin
