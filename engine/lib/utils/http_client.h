#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lib/utils/descriptor_budget.h"
#include "lib/utils/result.h"

namespace kiv::engine {

// One HTTP exchange over a fresh connection (http or https, verified),
// bounded as a whole by `limit`. Returns the body whatever the status.
struct HttpExchange {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // in order, names may repeat
  std::string body;
  std::chrono::milliseconds limit{10000};
  // Opens the connection to host:port, with its place in the engine's
  // descriptor budget (see dialTcp); a direct TCP connection when unset.
  std::function<boost::asio::awaitable<Result<boost::asio::ip::tcp::socket>>(
      std::string host, std::string port, DescriptorLease& descriptor)>
      connector;
};

boost::asio::awaitable<Result<std::string>> performHttp(HttpExchange exchange);

}  // namespace kiv::engine
