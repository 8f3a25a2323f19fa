/*
 * Writes a route's start line on construction and its end line when the route asks for it, both
 * with the same rid so that they can be paired in the log. Nothing is written on destruction, so
 * each return path of a route must call one of the end methods itself.
 */
#include "Proxy/route_log.h"

#include "lib/utils/go_text.h"
#include "lib/utils/log.h"

namespace kiv::engine::proxy {

// The duration is measured on the steady clock, so a change of the system time during a request
// doesn't distort it.
RouteLog::RouteLog(std::string operation, const ControlRequest& request, StartLine kind)
    : operation_(std::move(operation)),
      rid_("rid-" + std::to_string(unixNanos())),
      started_(std::chrono::steady_clock::now()) {
  if (kind == StartLine::kIdOnly) {
    logLine(operation_ + " start rid=" + rid_);
    return;
  }
  std::string line = operation_ + " start rid=" + rid_ + " method=" + request.method() +
                     " path=" + request.path() + " remote=" + request.remoteAddress() +
                     " client_ip=" + request.clientIp() + " ";
  if (kind == StartLine::kWithUserAgent) line += "ua=" + request.header("User-Agent") + " ";
  line += "ct=" + request.header("Content-Type");
  logLine(line);
}

std::string RouteLog::duration() const {
  return formatDuration(std::chrono::steady_clock::now() - started_);
}

void RouteLog::end(std::string_view extra) const {
  logLine(operation_ + " end rid=" + rid_ + " duration=" + duration() + std::string(extra));
}

void RouteLog::endWithoutDuration(std::string_view extra) const {
  logLine(operation_ + " end rid=" + rid_ + std::string(extra));
}

}  // namespace kiv::engine::proxy
