#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "http_types.h"

namespace kiv::standin {

// Answers that replace a route's own, by path, so that a test can make any endpoint refuse
// or fail: {"code": 7, "msg": "Service busy"} as the provider's envelope, with an HTTP
// status of its own when given. Thread-safe.
class ReplyFaults {
 public:
  void set(const std::string& path, HttpReply reply);
  void clear(std::string_view path);
  std::optional<HttpReply> replyFor(std::string_view path) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, HttpReply, std::less<>> replies_;
};

}  // namespace kiv::standin
