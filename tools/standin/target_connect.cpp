/*
 * Connects to the target of a SOCKS request, on loopback only, and gives back either the open
 * socket with the success code or no socket with the reply code that tells why.
 */
#include "target_connect.h"

#include <chrono>
#include <variant>

#include "loopback.h"

namespace kiv::standin {
namespace {

using namespace std::chrono_literals;

// Loopback answers at once; the limit only guards against a target that drops SYNs.
constexpr auto kConnectLimit = 10s;

std::uint8_t replyFor(const boost::system::error_code& error) {
  namespace error_codes = asio::error;
  if (error == error_codes::connection_refused) return socks::kConnectionRefused;
  if (error == error_codes::network_unreachable) return socks::kNetworkUnreachable;
  if (error == error_codes::host_unreachable) return socks::kHostUnreachable;
  if (error == error_codes::address_family_not_supported) return socks::kNetworkUnreachable;
  // SOCKS5 has no reply code for a timeout, so it is reported as an unreachable host, just as when
  // kConnectLimit runs out.
  if (error == error_codes::timed_out) return socks::kHostUnreachable;
  return socks::kGeneralFailure;
}

}  // namespace

awaitable<TargetConnection> connectLoopbackTarget(const socks::Target& target) {
  const auto address = loopbackAddressOf(target.host);
  if (!address) co_return TargetConnection{std::nullopt, socks::kNotAllowed};

  tcp::socket socket(co_await asio::this_coro::executor);
  const tcp::endpoint endpoint(*address, target.port);
  auto result = co_await (socket.async_connect(endpoint, use_nothrow) || timeout(kConnectLimit));
  // Index 1 means the timer finished first; a connect that failed in time is index 0 and carries
  // its error.
  if (result.index() == 1) co_return TargetConnection{std::nullopt, socks::kHostUnreachable};
  const auto [error] = std::get<0>(result);
  if (error) co_return TargetConnection{std::nullopt, replyFor(error)};
  socket.set_option(tcp::no_delay(true));
  co_return TargetConnection{std::move(socket), socks::kSucceeded};
}

}  // namespace kiv::standin
