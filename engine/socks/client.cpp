#include "socks/client.h"

#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <atomic>

#include "lib/utils/awaitables.h"
#include "lib/utils/go_text.h"
#include "lib/utils/host_port.h"
#include "lib/utils/socket_io.h"
#include "lib/utils/sockets.h"

namespace kiv::engine::socks {
namespace asio = boost::asio;
using asio::awaitable;

namespace {

std::atomic<long long> gatewayDeadlineMs{30000};

// The reason a read or write failed, as the peer's behaviour shows it.
std::string ioErrorText(const boost::system::error_code& ec, std::size_t transferred) {
  if (ec == asio::error::eof) return transferred > 0 ? "unexpected EOF" : "EOF";
  return ec.message();
}

Result<Addr> addrOf(std::string_view address) {
  auto split = splitHostPort(address);
  if (!split) return Error{split.error()};
  auto port = parsePortNumber(split.value().port);
  if (!port) return Error{port.error()};
  Addr addr;
  addr.port = port.value();
  boost::system::error_code ec;
  const auto ip = asio::ip::make_address(split.value().host, ec);
  if (!ec) {
    addr.ip = ip;
  } else {
    addr.name = split.value().host;
  }
  return addr;
}

// "socks connect tcp GW->TARGET: reason", or without the addresses when
// either can't be split into host and port.
Error dialError(const Dialer& dialer, const std::string& network, const std::string& target,
                const std::string& reason) {
  std::string text = commandText(dialer.cmd);
  if (!network.empty()) text += " " + network;
  auto proxy = addrOf(dialer.proxyAddress);
  auto destination = addrOf(target);
  if (proxy && destination) {
    text += " " + proxy.value().String() + "->" + destination.value().String();
  }
  return Error{text + ": " + reason};
}

Status validateTarget(const Dialer& dialer, const std::string& network) {
  if (network != "tcp" && network != "tcp4" && network != "tcp6")
    return Error{"network not implemented"};
  if (dialer.cmd != kConnect && dialer.cmd != kBind) return Error{"command not implemented"};
  return {};
}

// What a write or read of the handshake came to.
Status statusOf(const IoResult& io) {
  if (io.error) return Error{ioErrorText(io.error, io.bytes)};
  return {};
}

// The handshake's writes and reads hand back the operation itself rather than
// awaiting it in a coroutine of their own: every proxied connection makes
// seven of them, and each frame is memory its loop must touch.
awaitable<IoResult> send(tcp::socket& connection, const std::string& bytes) {
  return writeAll(connection, asio::buffer(bytes));
}

// Reads exactly `count` bytes: the gateway's answer to what was just sent,
// or (kMaybeHere) more of an answer partly read.
template <std::size_t N>
awaitable<IoResult> receive(tcp::socket& connection, std::array<std::uint8_t, N>& out,
                            std::size_t count = N, Expect expect = Expect::kAnswer) {
  return readExactly(connection, asio::buffer(out.data(), count), expect);
}

awaitable<Status> authenticate(const UsernamePassword& credentials, tcp::socket& connection,
                               int method) {
  if (method == kAuthNotRequired) co_return Status{};
  if (method != kAuthUsernamePassword) {
    co_return Error{"unsupported authentication method " + std::to_string(method)};
  }
  const auto& user = credentials.Username;
  const auto& password = credentials.Password;
  if (user.empty() || user.size() > 255 || password.empty() || password.size() > 255) {
    co_return Error{"invalid username/password"};
  }
  std::string message;
  message.reserve(3 + user.size() + password.size());
  message += static_cast<char>(1);
  message += static_cast<char>(user.size());
  message += user;
  message += static_cast<char>(password.size());
  message += password;
  if (Status sent = statusOf(co_await send(connection, message)); !sent) co_return sent;
  std::array<std::uint8_t, 2> status{};
  if (Status read = statusOf(co_await receive(connection, status)); !read) co_return read;
  if (status[0] != 1) co_return Error{"invalid username/password version"};
  if (status[1] != 0) co_return Error{"username/password authentication failed"};
  co_return Status{};
}

std::string greetingOf(const Dialer& dialer) {
  std::string greeting(1, static_cast<char>(dialer.version));
  if (dialer.AuthMethods.empty() || !dialer.Authenticate) {
    greeting += static_cast<char>(1);
    greeting += static_cast<char>(kAuthNotRequired);
    return greeting;
  }
  greeting += static_cast<char>(dialer.AuthMethods.size());
  for (int method : dialer.AuthMethods) greeting += static_cast<char>(method);
  return greeting;
}

// The greeting, the gateway's method choice and, when it asks, the user name
// and password.
awaitable<Status> negotiateMethod(const Dialer& dialer, tcp::socket& connection) {
  if (dialer.AuthMethods.size() > 255) co_return Error{"too many authentication methods"};
  if (Status sent = statusOf(co_await send(connection, greetingOf(dialer))); !sent) co_return sent;
  std::array<std::uint8_t, 2> choice{};
  if (Status read = statusOf(co_await receive(connection, choice)); !read) co_return read;
  if (choice[0] != dialer.version) {
    co_return Error{"unexpected protocol version " + std::to_string(choice[0])};
  }
  if (choice[1] == kAuthNoAcceptable) co_return Error{"no acceptable authentication methods"};
  if (!dialer.Authenticate) co_return Status{};
  co_return co_await authenticate(*dialer.Authenticate, connection, choice[1]);
}

// The request for one target: an IPv4 address (also one written in
// IPv4-in-IPv6 form), another IP address, or a host name.
Result<std::string> requestOf(const Dialer& dialer, const std::string& host, int port) {
  std::string request;
  request += static_cast<char>(dialer.version);
  request += static_cast<char>(dialer.cmd);
  request += static_cast<char>(0);
  boost::system::error_code parseError;
  auto ip = parseIpAddress(host, parseError);
  if (!parseError && ip.is_v6() && ip.to_v6().is_v4_mapped()) {
    ip = asio::ip::make_address_v4(asio::ip::v4_mapped, ip.to_v6());
  }
  if (!parseError && ip.is_v4()) {
    request += static_cast<char>(1);
    for (auto b : ip.to_v4().to_bytes()) request += static_cast<char>(b);
  } else if (!parseError) {
    request += static_cast<char>(4);
    for (auto b : ip.to_v6().to_bytes()) request += static_cast<char>(b);
  } else {
    if (host.size() > 255) return Error{"FQDN too long"};
    request += static_cast<char>(3);
    request += static_cast<char>(host.size());
    request += host;
  }
  request += static_cast<char>((port >> 8) & 0xff);
  request += static_cast<char>(port & 0xff);
  return request;
}

// The reply's head, then the bound address by its type.
awaitable<Result<Addr>> readReply(const Dialer& dialer, tcp::socket& connection) {
  std::array<std::uint8_t, 4> head{};
  if (Status read = statusOf(co_await receive(connection, head)); !read)
    co_return Error{read.error()};
  if (head[0] != dialer.version) {
    co_return Error{"unexpected protocol version " + std::to_string(head[0])};
  }
  if (head[1] != 0) co_return Error{"unknown error " + replyText(head[1])};
  if (head[2] != 0) co_return Error{"non-zero reserved field"};
  std::size_t addressLength = 0;
  switch (head[3]) {
    case 1:
      addressLength = 4;
      break;
    case 4:
      addressLength = 16;
      break;
    case 3: {
      std::array<std::uint8_t, 1> nameLength{};
      if (Status read = statusOf(co_await receive(connection, nameLength, 1, Expect::kMaybeHere));
          !read)
        co_return Error{read.error()};
      addressLength = nameLength[0];
      break;
    }
    default:
      co_return Error{"unknown address type " + std::to_string(head[3])};
  }
  std::array<std::uint8_t, 255 + 2> rest{};
  if (Status read =
          statusOf(co_await receive(connection, rest, addressLength + 2, Expect::kMaybeHere));
      !read) {
    co_return Error{read.error()};
  }
  Addr bound;
  if (head[3] == 3) {
    bound.name.assign(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(addressLength));
  } else if (head[3] == 1) {
    asio::ip::address_v4::bytes_type bytes;
    std::copy(rest.begin(), rest.begin() + 4, bytes.begin());
    bound.ip = asio::ip::address_v4(bytes);
  } else {
    asio::ip::address_v6::bytes_type bytes;
    std::copy(rest.begin(), rest.begin() + 16, bytes.begin());
    bound.ip = asio::ip::address_v6(bytes);
  }
  bound.port = (rest[addressLength] << 8) | rest[addressLength + 1];
  co_return bound;
}

awaitable<Result<Addr>> handshake(const Dialer& dialer, tcp::socket& connection,
                                  const std::string& target) {
  auto split = splitHostPort(target);
  if (!split) co_return Error{split.error()};
  auto port = parsePortNumber(split.value().port);
  if (!port) co_return Error{port.error()};
  if (Status negotiated = co_await negotiateMethod(dialer, connection); !negotiated) {
    co_return Error{negotiated.error()};
  }
  auto request = requestOf(dialer, split.value().host, port.value());
  if (!request) co_return Error{request.error()};
  if (Status sent = statusOf(co_await send(connection, request.value())); !sent)
    co_return Error{sent.error()};
  co_return co_await readReply(dialer, connection);
}

// Ends a dial that outlives its deadline: the timer's own callback cancels
// what the connection waits for and shuts it down, so the dial fails at
// once. (Every proxied connection dials: a plain callback costs far less
// than awaiting the dial and the timer as a parallel group.)
struct DialWatch {
  tcp::socket* connection = nullptr;
  bool expired = false;

  void expire() {
    expired = true;
    if (connection == nullptr) return;
    boost::system::error_code ignored;
    connection->cancel(ignored);
    connection->shutdown(tcp::socket::shutdown_both, ignored);
  }
};

}  // namespace

std::string commandText(int command) {
  switch (command) {
    case kConnect:
      return "socks connect";
    case kBind:
      return "socks bind";
    default:
      return "socks " + std::to_string(command);
  }
}

std::string replyText(int reply) {
  switch (reply) {
    case 0:
      return "succeeded";
    case 1:
      return "general SOCKS server failure";
    case 2:
      return "connection not allowed by ruleset";
    case 3:
      return "network unreachable";
    case 4:
      return "host unreachable";
    case 5:
      return "connection refused";
    case 6:
      return "TTL expired";
    case 7:
      return "command not supported";
    case 8:
      return "address type not supported";
    default:
      return "unknown code: " + std::to_string(reply);
  }
}

std::string Addr::String() const {
  const std::string portText = std::to_string(port);
  if (!ip) return joinHostPort(name, portText);
  return joinHostPort(ip->to_string(), portText);
}

Dialer NewSocks5(std::string network, std::string address,
                 std::optional<UsernamePassword> credentials, std::uint8_t version) {
  Dialer dialer;
  dialer.version = version;
  dialer.cmd = kConnect;
  dialer.proxyNetwork = std::move(network);
  dialer.proxyAddress = std::move(address);
  if (credentials) {
    dialer.AuthMethods = {kAuthNotRequired, kAuthUsernamePassword};
    dialer.Authenticate = std::move(credentials);
  } else {
    dialer.AuthMethods = {kAuthNotRequired};
  }
  dialer.deadline = defaultGatewayDeadline();
  return dialer;
}

awaitable<Result<Addr>> DialWithConn(const Dialer& dialer, tcp::socket& connection,
                                     std::string network, std::string target) {
  if (Status valid = validateTarget(dialer, network); !valid) {
    co_return dialError(dialer, network, target, valid.error());
  }
  auto bound = co_await handshake(dialer, connection, target);
  if (!bound) co_return dialError(dialer, network, target, bound.error());
  co_return bound;
}

awaitable<Result<tcp::socket>> Dial(const Dialer& dialer, std::string network, std::string target) {
  if (Status valid = validateTarget(dialer, network); !valid) {
    co_return dialError(dialer, network, target, valid.error());
  }
  auto proxy = splitHostPort(dialer.proxyAddress);
  if (!proxy) {
    co_return dialError(dialer, network, target,
                        "dial tcp " + dialer.proxyAddress + ": " + proxy.error());
  }
  // The connect and the handshake run in this frame, not in one of their own:
  // every proxied connection dials.
  tcp::socket connection(co_await asio::this_coro::executor);
  auto watch = std::make_shared<DialWatch>();
  watch->connection = &connection;
  asio::steady_timer timer(connection.get_executor());
  if (dialer.deadline.count() > 0) {
    timer.expires_after(dialer.deadline);
    timer.async_wait([watch](const boost::system::error_code& ec) {
      if (!ec) watch->expire();
    });
  }
  Result<Addr> bound = Error{""};
  if (Status opened = co_await dialTcp(connection, proxy.value().host, proxy.value().port);
      !opened) {
    bound = Error{opened.error()};
  } else {
    bound = co_await handshake(dialer, connection, target);
  }
  watch->connection = nullptr;
  timer.cancel();
  if (!bound) {
    co_return dialError(dialer, network, target, watch->expired ? "i/o timeout" : bound.error());
  }
  co_return std::move(connection);
}

std::chrono::milliseconds defaultGatewayDeadline() {
  return std::chrono::milliseconds(gatewayDeadlineMs.load());
}

void setDefaultGatewayDeadline(std::chrono::milliseconds deadline) {
  gatewayDeadlineMs.store(deadline.count());
}

}  // namespace kiv::engine::socks
