/*
 * Finds the handler for a request by exact path and method, after the configured reply faults have
 * had their turn. A fault can delay the answer, replace it, or do both.
 */
#include "http_router.h"

#include "asio_common.h"

namespace kiv::standin {
namespace {

HttpReply failure(unsigned status, std::string_view message) {
  return HttpReply::json({{"code", -1}, {"msg", message}, {"data", nullptr}}, status);
}

}  // namespace

awaitable<HttpReply> ready(HttpReply reply) { co_return reply; }

void HttpRouter::add(std::string method, std::string path, RouteHandler handler,
                     RouteLogging logging) {
  // Adding the same path and method again replaces the earlier route.
  routes_[{std::move(path), std::move(method)}] = Route{std::move(handler), logging};
}

awaitable<HttpReply> HttpRouter::dispatch(const HttpRequest& request) const {
  if (faults_ != nullptr) {
    // The wait comes before replyFor, so a fault changed during the delay already counts for this
    // request.
    if (const auto delay = faults_->delayFor(request.path); delay.count() > 0) {
      co_await timeout(delay);
    }
    if (auto fault = faults_->replyFor(request.path)) co_return std::move(*fault);
  }
  const auto found = routes_.find({request.path, request.method});
  if (found != routes_.end()) co_return co_await found->second.handler(request);
  // Keys sort by path, then method, and the empty method sorts before all others, so this lands on
  // the path's first route if there is one.
  const auto samePath = routes_.lower_bound({request.path, std::string()});
  if (samePath != routes_.end() && samePath->first.first == request.path) {
    co_return failure(405, "method not allowed");
  }
  co_return failure(404, "not found");
}

// Goes by the path alone: the first route in method order decides for all methods, and unknown
// paths are logged.
bool HttpRouter::logs(const std::string& path) const {
  const auto samePath = routes_.lower_bound({path, std::string()});
  if (samePath != routes_.end() && samePath->first.first == path) {
    return samePath->second.logging == RouteLogging::Logged;
  }
  return true;
}

}  // namespace kiv::standin
