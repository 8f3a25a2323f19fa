#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <functional>

#include "lib/utils/descriptor_budget.h"
#include "lib/utils/task_set.h"

// Listening and accepting, the same for the proxy ports and the control API.
namespace kiv::engine {

using tcp = boost::asio::ip::tcp;

// Binds and listens (address reuse, close-on-exec). With `tuneForRelay`,
// connections accepted later inherit no-delay and keep-alive probes every
// 30 s from the listening socket, so no accepted connection needs system
// calls of its own for them. On failure the acceptor is left closed.
boost::system::error_code listenOn(tcp::acceptor& acceptor, const tcp::endpoint& endpoint,
                                   bool tuneForRelay);

// Serves one accepted connection to its end; `descriptor` counts it in the
// engine's descriptor budget (empty where connections are not counted there)
// and must be kept as long as the socket.
using ConnectionHandler = std::function<boost::asio::awaitable<void>(tcp::socket, tcp::endpoint,
                                                                     DescriptorLease descriptor)>;

// How an accept loop decides on each connection it accepted, beside closing
// every one from a peer that is not local.
struct Admission {
  // Each connection takes its descriptor from the engine's budget; one the
  // budget has no room for is closed at once.
  bool fromBudget = false;
  // Turns a connection away (it is closed at once) when it returns false.
  std::function<bool()> admit;
};

// Accepts until the acceptor is closed. Every connection that `admission`
// lets in is served by `serve` on the loop that `pickLoop` names, and
// belongs to `connections` until it ends; the others are closed at once.
// Runs on the acceptor's own loop, where the acceptor is also closed.
boost::asio::awaitable<void> acceptLoop(tcp::acceptor& acceptor,
                                        std::function<boost::asio::io_context&()> pickLoop,
                                        TaskSet& connections, ConnectionHandler serve,
                                        Admission admission);

}  // namespace kiv::engine
