/*
 * Turns a host and port given as text into a connected TCP socket. A dial first takes its place in
 * the descriptor budget, then connects straight to a numeric address, or looks the name up and
 * tries the results in order until one connects. The overload that returns a socket creates it on
 * the calling coroutine's executor and leaves the rest to the other.
 */
#include "lib/utils/sockets.h"

#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "lib/utils/awaitables.h"
#include "lib/utils/go_text.h"
#include "lib/utils/host_port.h"
#include "lib/utils/socket_io.h"

namespace kiv::engine {
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

asio::awaitable<Status> dialTcp(tcp::socket& socket, std::string host, std::string port,
                                DescriptorLease& descriptor) {
  std::string bare = std::move(host);
  // "[::1]" becomes "::1", while "[]" is too short and stays as it is.
  if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') {
    bare = bare.substr(1, bare.size() - 2);
  }
  // One place is enough for every address tried, since each attempt closes the socket before
  // opening it again.
  if (!descriptor.add(1)) {
    co_return Error{"dial tcp " + joinHostPort(bare, port) +
                    ": socket: " + std::make_error_code(std::errc::too_many_files_open).message()};
  }
  boost::system::error_code ec;
  const auto ip = parseIpAddress(bare, ec);
  const auto number = parseDecimal(port);
  // Stays the reported cause if the lookup succeeds but gives no entries.
  boost::system::error_code last = asio::error::host_not_found;
  if (!ec && number && *number >= 0 && *number <= 65535) {
    // An address and a port: nothing to look up (every proxied connection
    // dials its gateway this way).
    boost::system::error_code ignored;
    socket.close(ignored);
    ConnectAttempt connect(socket, tcp::endpoint(ip, static_cast<std::uint16_t>(*number)));
    while (connect.mustWait()) connect.waited(co_await connect.wait());
    if (!(last = connect.result())) co_return Status{};
  } else {
    tcp::resolver resolver(socket.get_executor());
    auto [resolveError, results] = co_await resolver.async_resolve(bare, port, kAsTuple);
    if (resolveError) co_return Error{"dial tcp: lookup " + bare + ": " + resolveError.message()};
    for (const auto& entry : results) {
      boost::system::error_code ignored;
      socket.close(ignored);
      ConnectAttempt connect(socket, entry.endpoint());
      while (connect.mustWait()) connect.waited(co_await connect.wait());
      // A later failure replaces an earlier one: refused, then timed out, is reported as timed
      // out.
      if (!(last = connect.result())) co_return Status{};
    }
  }
  co_return Error{"dial tcp " + joinHostPort(bare, port) + ": connect: " + last.message()};
}

asio::awaitable<Result<tcp::socket>> dialTcp(std::string host, std::string port,
                                             DescriptorLease& descriptor) {
  tcp::socket socket(co_await asio::this_coro::executor);
  if (Status connected = co_await dialTcp(socket, std::move(host), std::move(port), descriptor);
      !connected) {
    co_return Error{connected.error()};
  }
  co_return std::move(socket);
}

}  // namespace kiv::engine
