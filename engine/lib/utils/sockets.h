#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <string>

#include "lib/utils/descriptor_budget.h"
#include "lib/utils/result.h"

namespace kiv::engine {

// Marks a descriptor close-on-exec: the engine lives inside the desktop
// program, and a program it launches (the system's open tool) must not
// inherit proxy ports or connections, which would keep freed ports open.
template <class Socket>
void markCloseOnExec(Socket& socket);

// Opens a TCP connection to host:port (numeric hosts skip the resolver),
// close-on-exec and no-delay; the error reads "dial tcp HOST:PORT: ...".
// `descriptor` receives the connection's place in the engine's descriptor
// budget, which the caller keeps as long as the connection; over the budget
// the dial fails as one whose socket the system refused.
boost::asio::awaitable<Result<boost::asio::ip::tcp::socket>> dialTcp(std::string host,
                                                                     std::string port,
                                                                     DescriptorLease& descriptor);
// The same on a socket of the caller's, which may cancel the dial meanwhile.
boost::asio::awaitable<Status> dialTcp(boost::asio::ip::tcp::socket& socket, std::string host,
                                       std::string port, DescriptorLease& descriptor);

}  // namespace kiv::engine

#include "lib/utils/sockets_impl.h"
