/*
 * Opens connections through a SOCKS server and runs the client half of the handshake on them. Dial
 * opens the socket itself, with one deadline over connect and handshake; DialWithConn runs the
 * same handshake on a socket the caller already has. The handshake first negotiates the method and
 * authenticates, then sends the request and reads the reply in pieces sized by its head. Inner
 * steps return a bare reason, and the two public dial functions wrap it once through dialError.
 * Dials share no state but the default deadline, which NewSocks5 copies into the dialer it builds.
 */
#include "socks/client.h"

#include <boost/asio/read.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <atomic>
#include <span>
#include <tuple>

#include "lib/utils/awaitables.h"
#include "lib/utils/deadlines.h"
#include "lib/utils/go_text.h"
#include "lib/utils/host_port.h"
#include "lib/utils/socket_io.h"
#include "lib/utils/sockets.h"

namespace kiv::engine::socks {
namespace asio = boost::asio;
using asio::awaitable;

namespace {

// Atomic because it may be set while other threads build dialers. A new value reaches only dialers
// NewSocks5 makes afterwards, as each carries its own copy.
std::atomic<long long> gatewayDeadlineMs{30000};

// The reason a read or write failed, as the peer's behaviour shows it.
std::string ioErrorText(const boost::system::error_code& ec, std::size_t transferred) {
  // A close before the first byte reads as "EOF"; a close after, say, 2 of the 4 bytes of a reply
  // head reads as "unexpected EOF".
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
  // An empty network is itself refused by validateTarget and still has to be reported, so it is
  // left out here instead of leaving a double space.
  if (!network.empty()) text += " " + network;
  // A malformed proxy or target address can be the very failure being reported, so a failed split
  // only shortens the text and never replaces the reason.
  auto proxy = addrOf(dialer.proxyAddress);
  auto destination = addrOf(target);
  if (proxy && destination) {
    text += " " + proxy.value().String() + "->" + destination.value().String();
  }
  return Error{text + ": " + reason};
}

// Both dial functions run this before they touch a socket, so a refused network or command costs
// no traffic.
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

// One message to the gateway and its answer of a known length. Driven from
// the handshake's own frame (every proxied connection makes three), so a
// write the socket takes at once and an answer that has come cost no
// coroutine frame:
//
//   Exchange step(connection, message, answer);
//   while (step.mustWait()) step.waited(co_await step.wait());
class Exchange {
 public:
  // `answer` is filled in place through a buffer that only refers to it, so the caller's array
  // must outlive the Exchange. Its size N is the exact number of bytes read.
  template <std::size_t N>
  Exchange(tcp::socket& connection, std::string message, std::array<std::uint8_t, N>& answer)
      : connection_(connection),
        message_(std::move(message)),
        write_(connection, asio::buffer(message_)),
        read_(connection, asio::buffer(answer), Expect::kAnswer) {}
  // A copy's write_ would still point into the message_ of the object it was copied from.
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  // Drives the write to its end, then the read, and returns true only while the socket isn't ready
  // for the current one. False means finished or failed, which status() tells apart.
  bool mustWait() {
    if (writing_) {
      if (write_.mustWait()) return true;
      writing_ = false;
      // With the message not sent there is no answer to wait for, so the loop ends here without
      // trying the read.
      if (write_.result().error) return false;
    }
    return read_.mustWait();
  }
  // Call only after mustWait returned true: that call has settled whether the write or the read is
  // the one waiting.
  auto wait() {
    return connection_.async_wait(writing_ ? tcp::socket::wait_write : tcp::socket::wait_read,
                                  kAwaitDirect);
  }
  void waited(std::tuple<boost::system::error_code> outcome) {
    // writing_ changes only in mustWait, so the outcome goes to the same operation that wait()
    // chose the direction for.
    writing_ ? write_.waited(outcome) : read_.waited(outcome);
  }
  // The write's failure, else the read's.
  Status status() const {
    return write_.result().error ? statusOf(write_.result()) : statusOf(read_.result());
  }

 private:
  tcp::socket& connection_;
  // Must stay declared before write_: members are initialised in this order, and write_ takes a
  // buffer over message_.
  std::string message_;
  WholeWrite write_;
  ExactRead read_;
  bool writing_ = true;
};

// The user name and password message, when the gateway chose that method.
Result<std::string> authenticationOf(const UsernamePassword& credentials, int method) {
  // checkChoice lets through methods this client can't carry out; with credentials set, they end
  // here.
  if (method != kAuthUsernamePassword) {
    return Error{"unsupported authentication method " + std::to_string(method)};
  }
  const auto& user = credentials.Username;
  const auto& password = credentials.Password;
  // Each length travels in a single byte, so 255 is the longest that fits; a longer one would be
  // cut by the cast and shift everything after it.
  if (user.empty() || user.size() > 255 || password.empty() || password.size() > 255) {
    return Error{"invalid username/password"};
  }
  std::string message;
  // The 3 are the version byte and the two length bytes. User "ab" with password "xyz" makes 8
  // bytes: 1, 2, a, b, 3, x, y, z.
  message.reserve(3 + user.size() + password.size());
  message += static_cast<char>(1);
  message += static_cast<char>(user.size());
  message += user;
  message += static_cast<char>(password.size());
  message += password;
  return message;
}

Status checkAuthenticated(const std::array<std::uint8_t, 2>& status) {
  // Compared with 1 and not with dialer.version, matching the first byte authenticationOf writes.
  if (status[0] != 1) return Error{"invalid username/password version"};
  if (status[1] != 0) return Error{"username/password authentication failed"};
  return {};
}

// Without credentials only method 0 is offered, whatever AuthMethods lists. For version 9 that is
// 9, 1, 0; a NewSocks5 dialer with credentials sends 9, 2, 0, 2.
std::string greetingOf(const Dialer& dialer) {
  std::string greeting(1, static_cast<char>(dialer.version));
  if (dialer.AuthMethods.empty() || !dialer.Authenticate) {
    greeting += static_cast<char>(1);
    greeting += static_cast<char>(kAuthNotRequired);
    return greeting;
  }
  // Fits one byte because negotiate refuses more than 255 methods before it calls this.
  greeting += static_cast<char>(dialer.AuthMethods.size());
  for (int method : dialer.AuthMethods) greeting += static_cast<char>(method);
  return greeting;
}

Status checkChoice(const Dialer& dialer, const std::array<std::uint8_t, 2>& choice) {
  if (choice[0] != dialer.version) {
    return Error{"unexpected protocol version " + std::to_string(choice[0])};
  }
  if (choice[1] == kAuthNoAcceptable) return Error{"no acceptable authentication methods"};
  return {};
}

// The request for one target: an IPv4 address (also one written in
// IPv4-in-IPv6 form), another IP address, or a host name.
Result<std::string> requestOf(const Dialer& dialer, const std::string& host, int port) {
  // The name "a.io" on port 443, with version 9 and connect, becomes 9, 1, 0, 3, 4, the four
  // letters, 1, 187.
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
    // A name is passed on unresolved, for the server to look up. Its length has one byte, hence
    // the limit.
    if (host.size() > 255) return Error{"FQDN too long"};
    request += static_cast<char>(3);
    request += static_cast<char>(host.size());
    request += host;
  }
  // High byte first: 443 is 0x01BB and goes out as 1, 187.
  request += static_cast<char>((port >> 8) & 0xff);
  request += static_cast<char>(port & 0xff);
  return request;
}

// The reply's head: the length of the bound address that follows it (a
// name's length is its first byte, read apart), or why the reply fails.
Result<std::size_t> boundAddressLength(const Dialer& dialer,
                                       const std::array<std::uint8_t, 4>& head) {
  if (head[0] != dialer.version) {
    return Error{"unexpected protocol version " + std::to_string(head[0])};
  }
  // Checked before the reserved byte and the address type, so a refusal is reported with the
  // server's own reason even when the rest of the head is odd.
  if (head[1] != 0) return Error{"unknown error " + replyText(head[1])};
  if (head[2] != 0) return Error{"non-zero reserved field"};
  switch (head[3]) {
    case 1:
      return std::size_t{4};
    case 4:
      return std::size_t{16};
    case 3:
      // Not an empty address: it tells handshake to read the length byte before it can size the
      // last read.
      return std::size_t{0};
    default:
      return Error{"unknown address type " + std::to_string(head[3])};
  }
}

// `rest` is the address followed by two port bytes, without a name's length byte. The type must
// have passed boundAddressLength: whatever isn't 1 or 3 is taken as a 16-byte IPv6 address.
Addr boundAddressOf(std::uint8_t type, std::span<const std::uint8_t> rest) {
  // The last two bytes are the port whatever the type. A name of length 0 gives a `rest` of 2
  // bytes and an empty name.
  const std::size_t addressLength = rest.size() - 2;
  Addr bound;
  if (type == 3) {
    bound.name.assign(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(addressLength));
  } else if (type == 1) {
    asio::ip::address_v4::bytes_type bytes;
    std::copy(rest.begin(), rest.begin() + 4, bytes.begin());
    bound.ip = asio::ip::address_v4(bytes);
  } else {
    asio::ip::address_v6::bytes_type bytes;
    std::copy(rest.begin(), rest.begin() + 16, bytes.begin());
    bound.ip = asio::ip::address_v6(bytes);
  }
  // Bytes 31 and 144 give 31 * 256 + 144 = 8080.
  bound.port = (rest[addressLength] << 8) | rest[addressLength + 1];
  return bound;
}

// The greeting, the gateway's method choice and, when it asks, the user name
// and password: every step awaited in this one frame.
awaitable<Status> negotiate(const Dialer& dialer, tcp::socket& connection) {
  if (dialer.AuthMethods.size() > 255) co_return Error{"too many authentication methods"};
  // Declared before the Exchange that writes into it, and read only after status() reports
  // success: a failed read may have filled just part of it.
  std::array<std::uint8_t, 2> choice{};
  Exchange method(connection, greetingOf(dialer), choice);
  while (method.mustWait()) method.waited(co_await method.wait());
  if (Status chosen = method.status(); !chosen) co_return chosen;
  if (Status chosen = checkChoice(dialer, choice); !chosen) co_return chosen;
  // When the server picks method 0, the credentials stay unsent even though they were offered. The
  // dereference below relies on this check having ruled out an empty Authenticate.
  if (!dialer.Authenticate || choice[1] == kAuthNotRequired) co_return Status{};
  auto message = authenticationOf(*dialer.Authenticate, choice[1]);
  if (!message) co_return Error{message.error()};
  std::array<std::uint8_t, 2> status{};
  Exchange authentication(connection, std::move(message).value(), status);
  while (authentication.mustWait()) authentication.waited(co_await authentication.wait());
  if (Status sent = authentication.status(); !sent) co_return sent;
  co_return checkAuthenticated(status);
}

// The target is split and its port parsed before the first byte is sent, so a malformed one fails
// without traffic. A name that is too long shows only in requestOf, after authentication.
awaitable<Result<Addr>> handshake(const Dialer& dialer, tcp::socket& connection,
                                  const std::string& target) {
  auto split = splitHostPort(target);
  if (!split) co_return Error{split.error()};
  auto port = parsePortNumber(split.value().port);
  if (!port) co_return Error{port.error()};
  if (Status negotiated = co_await negotiate(dialer, connection); !negotiated) {
    co_return Error{negotiated.error()};
  }
  auto request = requestOf(dialer, split.value().host, port.value());
  if (!request) co_return Error{request.error()};
  // The reply is read in exact pieces, never more than belongs to it: what follows is already the
  // target's data, and the bare socket Dial returns has no place to hand over surplus bytes.
  std::array<std::uint8_t, 4> head{};
  Exchange reply(connection, std::move(request).value(), head);
  while (reply.mustWait()) reply.waited(co_await reply.wait());
  if (Status read = reply.status(); !read) co_return Error{read.error()};
  auto addressLength = boundAddressLength(dialer, head);
  if (!addressLength) co_return Error{addressLength.error()};
  // Room for the longest name, 255 bytes, and the port; the fixed-size addresses need at most 16 +
  // 2.
  std::array<std::uint8_t, 255 + 2> rest{};
  std::size_t restLength = addressLength.value() + 2;
  // The length byte lands in rest[0] and is overwritten by the next read, so restLength is taken
  // from it first. A length of 11 makes the next read 13 bytes, name and port.
  if (head[3] == 3) {
    ExactRead nameLength(connection, asio::buffer(rest.data(), 1));
    while (nameLength.mustWait()) nameLength.waited(co_await nameLength.wait());
    if (Status read = statusOf(nameLength.result()); !read) co_return Error{read.error()};
    restLength = rest[0] + 2;
  }
  ExactRead address(connection, asio::buffer(rest.data(), restLength));
  while (address.mustWait()) address.waited(co_await address.wait());
  if (Status read = statusOf(address.result()); !read) co_return Error{read.error()};
  co_return boundAddressOf(head[3], std::span(rest.data(), restLength));
}

// Ends a dial that outlives its deadline: cancels what the connection waits
// for and shuts it down, so the dial fails at once. (Every proxied connection
// dials: a deadline of the loop's costs far less than awaiting the dial and a
// timer as a parallel group.)
class DialWatch final : public Deadline {
 public:
  explicit DialWatch(tcp::socket& connection) : connection_(connection) {}
  // Lets Dial tell a timeout from other failures, since the cancelled operation reports only its
  // own error.
  bool expired() const { return expired_; }

 private:
  void passed() override {
    expired_ = true;
    boost::system::error_code ignored;
    // Cancelling ends a wait in progress; the shutdown makes later reads and writes fail too,
    // should the deadline pass between two waits. Errors are ignored because the socket may not be
    // connected yet.
    connection_.cancel(ignored);
    connection_.shutdown(tcp::socket::shutdown_both, ignored);
  }

  // Not owned: the socket has to outlive the watch.
  tcp::socket& connection_;
  bool expired_ = false;
};

}  // namespace

std::string commandText(int command) {
  switch (command) {
    case kConnect:
      return "socks connect";
    case kBind:
      return "socks bind";
    default:
      // Reached because cmd is a plain int: dialError also formats commands that validateTarget
      // has refused.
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
      // Code 9 gives "unknown code: 9", which boundAddressLength turns into "unknown error unknown
      // code: 9".
      return "unknown code: " + std::to_string(reply);
  }
}

std::string Addr::String() const {
  const std::string portText = std::to_string(port);
  // ip decides: name is used only when no IP is set.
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
    // Set together with Authenticate because greetingOf offers the listed methods only when both
    // are there.
    dialer.AuthMethods = {kAuthNotRequired, kAuthUsernamePassword};
    dialer.Authenticate = std::move(credentials);
  } else {
    dialer.AuthMethods = {kAuthNotRequired};
  }
  dialer.deadline = defaultGatewayDeadline();
  return dialer;
}

// dialer.deadline isn't applied here, so a caller that needs a limit must end the wait itself. On
// success the result is the address the server reported as bound.
awaitable<Result<Addr>> DialWithConn(const Dialer& dialer, tcp::socket& connection,
                                     std::string network, std::string target) {
  if (Status valid = validateTarget(dialer, network); !valid) {
    co_return dialError(dialer, network, target, valid.error());
  }
  auto bound = co_await handshake(dialer, connection, target);
  if (!bound) co_return dialError(dialer, network, target, bound.error());
  co_return bound;
}

awaitable<Result<tcp::socket>> Dial(const Dialer& dialer, std::string network, std::string target,
                                    DescriptorLease& descriptor) {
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
  // Declared after the socket so that it is destroyed first; it holds a reference to it.
  DialWatch watch(connection);
  // One deadline covers the connect and the handshake together: with 30 s, a connect that takes 20
  // s leaves 10 s. Zero or less leaves the watch unarmed.
  if (dialer.deadline.count() > 0) {
    watch.arm(connection.get_executor(), Deadline::Clock::now() + dialer.deadline);
  }
  Result<Addr> bound = Error{""};
  if (Status opened =
          co_await dialTcp(connection, proxy.value().host, proxy.value().port, descriptor);
      !opened) {
    bound = Error{opened.error()};
  } else {
    bound = co_await handshake(dialer, connection, target);
  }
  // Must come before the socket is moved out below, as the watch acts on this frame's
  // `connection`.
  watch.disarm();
  if (!bound) {
    // After a timeout the handshake's own error is just the effect of the cancel or shutdown, so
    // it is replaced.
    co_return dialError(dialer, network, target, watch.expired() ? "i/o timeout" : bound.error());
  }
  // Only the socket is returned; the bound address served to show that the handshake succeeded.
  co_return std::move(connection);
}

std::chrono::milliseconds defaultGatewayDeadline() {
  return std::chrono::milliseconds(gatewayDeadlineMs.load());
}

// Zero makes later NewSocks5 dialers wait without limit, since Dial arms its watch only for a
// positive deadline.
void setDefaultGatewayDeadline(std::chrono::milliseconds deadline) {
  gatewayDeadlineMs.store(deadline.count());
}

}  // namespace kiv::engine::socks
