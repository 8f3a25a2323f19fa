#include "Proxy/front_end.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <optional>

#include "Proxy/Auth.h"
#include "Proxy/engine_state.h"
#include "Proxy/http_rewrite.h"
#include "lib/utils/host_port.h"
#include "lib/utils/https5.h"
#include "lib/utils/log.h"
#include "lib/utils/relay.h"
#include "socks/client.h"
#include "socks/socks.h"

namespace kiv::engine::proxy {
namespace asio = boost::asio;
using asio::awaitable;
using tcp = asio::ip::tcp;
using namespace asio::experimental::awaitable_operators;

namespace {

constexpr auto kAsTuple = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t kFirstReadSize = 4096;
constexpr std::size_t kPeekLimit = 2048;
constexpr auto kHeadDeadline = std::chrono::seconds(20);
constexpr auto kLingerAfterRefusal = std::chrono::seconds(2);
constexpr std::string_view kConnectEstablished = "HTTP/1.1 200 Connection established\r\n\r\n";

void tuneClientSocket(tcp::socket& socket) {
  boost::system::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  socket.set_option(asio::socket_base::keep_alive(true), ignored);
  // Probe an idle peer every 30 s so that dead clients are noticed.
  const int period = 30;
  ::setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_KEEPIDLE, &period, sizeof period);
  ::setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_KEEPINTVL, &period, sizeof period);
}

// Reads and drops what the client still sends until it closes.
awaitable<void> drain(tcp::socket& client) {
  char sink[1024];
  for (;;) {
    auto [ec, n] = co_await client.async_read_some(asio::buffer(sink), kAsTuple);
    if (ec) co_return;
  }
}

// Answers and closes gracefully: closing with unread bytes from the client
// (its request, sent right after the handshake) would reset the connection
// and could destroy the answer before the client reads it.
awaitable<void> sendAndClose(tcp::socket& client, std::string bytes) {
  auto [writeError, written] = co_await asio::async_write(client, asio::buffer(bytes), kAsTuple);
  (void)written;
  if (!writeError) {
    boost::system::error_code ignored;
    client.shutdown(tcp::socket::shutdown_send, ignored);
    asio::steady_timer linger(co_await asio::this_coro::executor, kLingerAfterRefusal);
    co_await (drain(client) || linger.async_wait(asio::use_awaitable));
  }
  CloseConn(client);
}

// Reads more bytes from the client onto `pending`; false on failure.
awaitable<bool> readMore(tcp::socket& client, std::string& pending, std::string& error) {
  char chunk[1024];
  auto [ec, n] = co_await client.async_read_some(asio::buffer(chunk), kAsTuple);
  if (ec) {
    error = ec == asio::error::eof ? "EOF" : ec.message();
    co_return false;
  }
  pending.append(chunk, n);
  co_return true;
}

// What the client asked for, once its handshake has been answered.
struct ClientRequest {
  std::string target;          // host:port to reach
  std::string firstToUpstream;  // bytes that go to the upstream before the relay
};

// Answers the SOCKS5 greeting and reads the request; nothing when the client
// was refused or went away.
awaitable<std::optional<ClientRequest>> acceptSocks5(tcp::socket& client, std::string& pending,
                                                     std::size_t greetingLength) {
  pending.erase(0, greetingLength);
  static constexpr char kNoAuthentication[] = {5, 0};
  auto [greetError, greetSent] = co_await asio::async_write(client, asio::buffer(kNoAuthentication), kAsTuple);
  (void)greetSent;
  if (greetError) co_return std::nullopt;
  for (;;) {
    const auto parse = socks::parseSocks5Request(pending);
    if (parse.state == socks::ParseState::kMalformed) {
      co_await sendAndClose(client, refusalText(parse.error));
      co_return std::nullopt;
    }
    if (parse.state == socks::ParseState::kNeedMore) {
      std::string error;
      if (!co_await readMore(client, pending, error)) {
        co_await sendAndClose(client, refusalText("read req data fail,ERR: " + error));
        co_return std::nullopt;
      }
      continue;
    }
    const auto& request = parse.request;
    pending.erase(0, request.length);
    switch (request.command) {
      case 1:  // CONNECT: answered before anything is dialled
        co_await asio::async_write(client, asio::buffer(socks::NewReply(0, "0.0.0.0:0")), kAsTuple);
        co_return ClientRequest{request.target, std::move(pending)};
      case 2:  // BIND
        co_await asio::async_write(client, asio::buffer(socks::NewReply(9, "0.0.0.0:0")), kAsTuple);
        co_await sendAndClose(client, refusalText("CMD_BIND_ERROR"));
        co_return std::nullopt;
      case 3:  // UDP ASSOCIATE
        co_await asio::async_write(client, asio::buffer(socks::NewReply(0, "0.0.0.0:0")), kAsTuple);
        co_await sendAndClose(client, refusalText("CMD_ASSOCIATE_ERROR"));
        co_return std::nullopt;
      default:
        co_await sendAndClose(client, socks::NewReply(7, "0.0.0.0:0"));
        co_return std::nullopt;
    }
  }
}

// Completes a CONNECT head that arrived in pieces (up to the peek limit).
awaitable<bool> completeConnectHead(tcp::socket& client, std::string& head) {
  std::string error;
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kPeekLimit) {
    if (!co_await readMore(client, head, error)) co_return false;
  }
  co_return true;
}

awaitable<std::optional<ClientRequest>> acceptHttp(tcp::socket& client, std::string& pending,
                                                   std::size_t peeked) {
  std::string head = pending.substr(0, peeked);
  pending.erase(0, peeked);
  const bool isConnect = peeked > 6 && [&] {
    std::string word = head.substr(0, 7);
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word == "connect";
  }();
  if (isConnect && head.find("\r\n\r\n") == std::string::npos) {
    asio::steady_timer deadline(co_await asio::this_coro::executor, kHeadDeadline);
    auto finished = co_await (completeConnectHead(client, head) || deadline.async_wait(asio::use_awaitable));
    if (finished.index() == 1 || !std::get<0>(finished)) {
      CloseConn(client);
      co_return std::nullopt;
    }
  }
  auto outcome = parseHttpHead(head);
  if (!outcome.request) {
    if (outcome.closeConnection) {
      CloseConn(client);
    } else {
      co_await sendAndClose(client, refusalText(outcome.request.error()));
    }
    co_return std::nullopt;
  }
  const HTTPRequest& request = outcome.request.value();
  if (isConnect) {
    // Bytes sent right after the head (a pipelined TLS hello) go to the target.
    const std::size_t headEnd = head.find("\r\n\r\n");
    std::string early = headEnd == std::string::npos ? std::string() : head.substr(headEnd + 4);
    co_await asio::async_write(client, asio::buffer(kConnectEstablished), kAsTuple);
    co_return ClientRequest{request.Host, early + pending};
  }
  co_return ClientRequest{request.Host, rewriteAbsoluteRequest(head) + pending};
}

// Finds out what the client wants and answers its handshake.
awaitable<std::optional<ClientRequest>> readClientRequest(tcp::socket& client) {
  auto [waitError] = co_await client.async_wait(tcp::socket::wait_read, kAsTuple);
  if (waitError) co_return std::nullopt;
  std::string pending(kFirstReadSize, '\0');
  auto [readError, n] = co_await client.async_read_some(asio::buffer(pending), kAsTuple);
  if (readError || n == 0) {
    CloseConn(client);
    co_return std::nullopt;
  }
  pending.resize(n);
  const std::size_t peeked = std::min(n, kPeekLimit);
  const std::string_view peek(pending.data(), peeked);
  if (socks::isSocks5Greeting(peek)) co_return co_await acceptSocks5(client, pending, peeked);
  if (!IsHTTP(peek)) {
    co_await sendAndClose(client, refusalText("Unsupported protocol"));
    co_return std::nullopt;
  }
  co_return co_await acceptHttp(client, pending, peeked);
}

std::optional<Session> sessionOfPort(int port) {
  EngineState& s = state();
  std::lock_guard lock(s.sessionLock);
  const auto it = s.sessions.find(port);
  if (it == s.sessions.end()) return std::nullopt;
  return it->second;
}


// Dials the target through the session's gateway or static host.
awaitable<std::optional<tcp::socket>> dialUpstream(tcp::socket& client, int port, const std::string& user,
                                                   const std::string& password, const std::string& target) {
  const auto session = sessionOfPort(port);
  if (!session) {
    co_await sendAndClose(client, refusalText("No IP selected for this port!"));
    co_return std::nullopt;
  }
  socks::Dialer dialer;
  std::string upstreamUser;
  if (session->IpType == 0) {
    if (session->Sn.empty()) {
      co_await sendAndClose(client, refusalText("The IP specified by the port is not available"));
      co_return std::nullopt;
    }
    if (DefaultProxyServer(state().auth).empty()) {
      co_await sendAndClose(client, refusalText("Service acquisition failed"));
      co_return std::nullopt;
    }
    upstreamUser = UpstreamUserName(user, *session);
    dialer = socks::NewSocks5("tcp", SessionGateway(state().auth, *session),
                              socks::UsernamePassword{upstreamUser, password}, socks::kGatewayVersion);
  } else if (session->IpType == 1) {
    upstreamUser = user;
    dialer = socks::NewSocks5("tcp", joinHostPort(session->ClientIp, "6555"),
                              socks::UsernamePassword{user, password}, socks::kStandardVersion);
  } else {
    CloseConn(client);
    co_return std::nullopt;
  }
  auto upstream = co_await socks::Dial(dialer, "tcp", target);
  if (!upstream) {
    // The password never reaches the log.
    logLine("HandleHTTPProxy Dial error: " + upstreamUser + " " + upstream.error() + " " + target);
    CloseConn(client);
    co_return std::nullopt;
  }
  co_return std::move(upstream).value();
}

void countTraffic(std::size_t fromUpstream, std::size_t toUpstream) {
  EngineState& s = state();
  s.trafficTotal.fetch_add(fromUpstream + toUpstream, std::memory_order_relaxed);
  if (fromUpstream != 0) s.trafficFromUpstream.fetch_add(fromUpstream, std::memory_order_relaxed);
  if (toUpstream != 0) s.trafficToUpstream.fetch_add(toUpstream, std::memory_order_relaxed);
}

}  // namespace

std::string refusalText(std::string_view message) {
  return "HTTP/1.1 401 Unauthorized\nContent-Type: text/plain; charset=utf-8\nWWW-Authenticate: Basic "
         "realm=\"proxy\"\n\nerrorMsg: " +
         std::string(message);
}

awaitable<void> handleHTTPProxy(tcp::socket client, int port, std::string user, std::string password) {
  tuneClientSocket(client);
  std::optional<tcp::socket> upstream;
  RelayOptions options;
  {
    auto request = co_await readClientRequest(client);
    if (!request) co_return;
    upstream = co_await dialUpstream(client, port, user, password, request->target);
    if (!upstream) co_return;
    options.initialAToB = std::move(request->firstToUpstream);
  }
  boost::system::error_code ignored;
  upstream->set_option(tcp::no_delay(true), ignored);
  options.counting = countTraffic;
  co_await ioBindV2(client, *upstream, std::move(options));
}

}  // namespace kiv::engine::proxy
