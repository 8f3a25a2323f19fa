#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <functional>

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

// Serves one accepted connection to its end.
using ConnectionHandler = std::function<boost::asio::awaitable<void>(tcp::socket, tcp::endpoint)>;

// Accepts until the acceptor is closed. A connection from a peer that is not
// local is closed at once, and so is one that `admit` (when given) turns
// away; every other one is served by `serve` on the loop that `pickLoop`
// names, and belongs to `connections` until it ends. Runs on the acceptor's
// own loop, where the acceptor is also closed.
boost::asio::awaitable<void> acceptLoop(tcp::acceptor& acceptor,
                                        std::function<boost::asio::io_context&()> pickLoop,
                                        TaskSet& connections, ConnectionHandler serve,
                                        std::function<bool()> admit = {});

}  // namespace kiv::engine
