#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/utils/descriptor_budget.h"
#include "lib/utils/result.h"

// A SOCKS client parameterised by its protocol version byte: 9 for the
// provider's gateways (RFC 1928 layout with version 9 in greeting, method
// choice, request and reply; RFC 1929 sub-negotiation keeps its version 1),
// 5 for standard SOCKS5 (static IPs, the engine's own ports).
namespace kiv::engine::socks {

using tcp = boost::asio::ip::tcp;

inline constexpr std::uint8_t kGatewayVersion = 9;
inline constexpr std::uint8_t kStandardVersion = 5;

enum Command : int { kConnect = 1, kBind = 2 };
enum AuthMethod : int { kAuthNotRequired = 0, kAuthUsernamePassword = 2, kAuthNoAcceptable = 255 };

// "socks connect", "socks bind", or "socks " and the number.
std::string commandText(int command);
// "succeeded", "general SOCKS server failure", ..., "unknown code: N".
std::string replyText(int reply);

// A SOCKS address: a host name or an IP address, and a port.
struct Addr {
  std::string name;
  std::optional<boost::asio::ip::address> ip;
  int port = 0;
  // host:port, the host in brackets when it holds ":".
  std::string String() const;
};

struct UsernamePassword {
  std::string Username;
  std::string Password;
};

struct Dialer {
  std::uint8_t version = kGatewayVersion;
  int cmd = kConnect;
  std::string proxyNetwork = "tcp";
  std::string proxyAddress;  // the SOCKS server as host:port
  std::vector<int> AuthMethods;
  std::optional<UsernamePassword> Authenticate;  // the user name / password operation
  // Limit for opening the connection and the whole handshake; zero = none.
  std::chrono::milliseconds deadline{0};
};

// The dialer for one SOCKS server: with credentials it offers methods 0 and 2
// and authenticates with them, without it offers method 0 alone.
Dialer NewSocks5(std::string network, std::string address,
                 std::optional<UsernamePassword> credentials,
                 std::uint8_t version = kGatewayVersion);

// Opens the connection to the SOCKS server, runs the handshake for `target`
// and returns the connection, over which the caller then talks to the target.
// Error texts: "socks connect tcp GW->TARGET: reason". `descriptor` receives
// the connection's place in the engine's descriptor budget, to be kept as
// long as the connection (see dialTcp).
boost::asio::awaitable<Result<tcp::socket>> Dial(const Dialer& dialer, std::string network,
                                                 std::string target, DescriptorLease& descriptor);

// The handshake on a connection that is already open; leaves it open on failure.
boost::asio::awaitable<Result<Addr>> DialWithConn(const Dialer& dialer, tcp::socket& connection,
                                                  std::string network, std::string target);

// The gateway connection's default deadline (open and handshake); tests shorten it.
std::chrono::milliseconds defaultGatewayDeadline();
void setDefaultGatewayDeadline(std::chrono::milliseconds deadline);

}  // namespace kiv::engine::socks
