#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kiv::standin {

using LogEntry = nlohmann::ordered_json;

// Every request a service of the stand-in serves, one JSON object each: appended as one
// line to a file when one is given, and kept in memory for in-process tests.
class RequestLog {
 public:
  // Entries kept in memory; older ones are dropped so that long benchmark runs stay small.
  static constexpr std::size_t kMemoryLimit = 100000;

  // An empty path keeps the log in memory only; throws when the file can't be opened.
  explicit RequestLog(const std::string& filePath = {});

  // Adds "time_ms" (Unix time in milliseconds) to the entry and records it.
  void append(LogEntry entry);
  std::vector<LogEntry> entries() const;
  void clear();
  // Waits until an entry matches; gives it, or nothing after the timeout.
  std::optional<LogEntry> waitFor(const std::function<bool(const LogEntry&)>& match,
                                  std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable appended_;
  std::deque<LogEntry> entries_;
  std::ofstream file_;
};

}  // namespace kiv::standin
