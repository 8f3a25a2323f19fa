#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "http_types.h"
#include "reply_faults.h"

namespace kiv::standin {

// Only the coroutine type: every test that starts a stand-in includes this
// header, and the whole of Asio would cost each of them seconds to compile.
using boost::asio::awaitable;

// A route's handler. The router keeps it for the life of the server, so what it captures
// lives as long as the requests it serves.
using RouteHandler = std::function<awaitable<HttpReply>(const HttpRequest&)>;

enum class RouteLogging { Logged, Unlogged };

// A reply made without waiting, as the coroutine a route handler returns.
awaitable<HttpReply> ready(HttpReply reply);

// Method and exact path to handler. Services register their routes before the server
// starts; routes are only read while it runs.
class HttpRouter {
 public:
  void add(std::string method, std::string path, RouteHandler handler,
           RouteLogging logging = RouteLogging::Logged);

  // Answers of these faults replace the routes' own, and their delays hold answers back
  // (set before the server starts; the faults themselves may change while it runs).
  void setFaults(const ReplyFaults* faults) { faults_ = faults; }

  // Answers 404 for an unknown path and 405 for a known path asked with another method.
  awaitable<HttpReply> dispatch(const HttpRequest& request) const;
  // Whether requests for the path go to the request log (admin routes don't).
  bool logs(const std::string& path) const;

 private:
  struct Route {
    RouteHandler handler;
    RouteLogging logging;
  };
  std::map<std::pair<std::string, std::string>, Route> routes_;  // (path, method)
  const ReplyFaults* faults_ = nullptr;
};

}  // namespace kiv::standin
