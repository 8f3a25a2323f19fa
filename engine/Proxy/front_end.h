#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "lib/utils/descriptor_budget.h"
#include "lib/utils/task_set.h"

namespace kiv::engine::proxy {

// The refusal a client gets when its request can't be served (also on a
// SOCKS5 connection); the connection is closed after it.
std::string refusalText(std::string_view message);

// The account's user name and password as a port's listener captured them.
struct Credentials {
  std::string user;
  std::string password;
};

// Serves one accepted client of a proxy port: SOCKS5 or HTTP (CONNECT or
// absolute URI) on the same port, through the gateway of the port's line or
// through the port's static IP. A client whose handshake is not whole within
// `handshakeLimit` is closed. A tunnel's relay goes on as a task of
// `connections` (the port's, which this handler belongs to as well), after
// the handler has ended. `descriptor` counts the client in the engine's
// descriptor budget; the upstream's is added to it, and both go with the
// sockets to the relay.
boost::asio::awaitable<void> handleHTTPProxy(boost::asio::ip::tcp::socket client,
                                             DescriptorLease descriptor, int port,
                                             std::shared_ptr<const Credentials> credentials,
                                             std::chrono::milliseconds handshakeLimit,
                                             TaskSet& connections);

}  // namespace kiv::engine::proxy
