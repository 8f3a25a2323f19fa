#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "http_types.h"

namespace kiv::standin {

// Answers that replace a route's own, by path, so that a test can make any endpoint refuse
// or fail: {"code": 7, "msg": "Service busy"} as the provider's envelope, with an HTTP
// status of its own when given. A path may also answer late, as a busy provider does, so
// that a test can act while the request is in flight. Thread-safe.
class ReplyFaults {
 public:
  void set(const std::string& path, HttpReply reply);
  void clear(std::string_view path);
  std::optional<HttpReply> replyFor(std::string_view path) const;

  // Every answer of the path waits this long first; zero clears it.
  void setDelay(const std::string& path, std::chrono::milliseconds delay);
  std::chrono::milliseconds delayFor(std::string_view path) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, HttpReply, std::less<>> replies_;
  std::map<std::string, std::chrono::milliseconds, std::less<>> delays_;
};

}  // namespace kiv::standin
