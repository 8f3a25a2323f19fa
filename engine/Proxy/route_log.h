#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "lib/control_server.h"

namespace kiv::engine::proxy {

// The start and end lines every control route writes, with its request id.
class RouteLog {
 public:
  enum class StartLine { kFull, kWithUserAgent, kIdOnly };

  RouteLog(std::string operation, const ControlRequest& request, StartLine kind = StartLine::kFull);

  const std::string& rid() const { return rid_; }
  // "<op> end rid=... duration=..." followed by `extra` (which starts with a blank).
  void end(std::string_view extra = {}) const;
  // "<op> end rid=..." followed by `extra`, without the duration.
  void endWithoutDuration(std::string_view extra = {}) const;
  std::string duration() const;

 private:
  std::string operation_;
  std::string rid_;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace kiv::engine::proxy
