#include "Proxy/front_end.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <optional>

#include "Proxy/Auth.h"
#include "Proxy/engine_state.h"
#include "Proxy/http_exchange.h"
#include "Proxy/http_rewrite.h"
#include "lib/utils/awaitables.h"
#include "lib/utils/buffered_conn.h"
#include "lib/utils/graceful_close.h"
#include "lib/utils/host_port.h"
#include "lib/utils/https5.h"
#include "lib/utils/https5_reader.h"
#include "lib/utils/log.h"
#include "lib/utils/relay.h"
#include "lib/utils/runtime.h"
#include "lib/utils/socket_io.h"
#include "socks/client.h"
#include "socks/socks.h"
#include "socks/socks_reader.h"

namespace kiv::engine::proxy {
namespace asio = boost::asio;
using asio::awaitable;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t kFirstReadSize = 4096;
constexpr std::size_t kPeekLimit = 2048;
// A plain request's head is read whole before anything goes upstream (its
// connection header is replaced and its body's end found from it); heads of
// real clients, cookies included, stay far below this.
constexpr std::size_t kPlainHeadLimit = 64 * 1024;
constexpr std::string_view kConnectEstablished = "HTTP/1.1 200 Connection established\r\n\r\n";
// The success reply to a CONNECT: 05 00 00 01 and a zero address and port.
const std::string kConnectSucceeded = socks::NewReply(0, "0.0.0.0:0");

// What the client asked for, once its handshake has been answered.
struct ClientRequest {
  std::string target;           // host:port to reach
  std::string firstToUpstream;  // bytes that go to the upstream before the relay
  // A plain HTTP request (not a tunnel): the connection carries this one
  // request and its answer, and firstToUpstream holds its whole head.
  bool plainExchange = false;
};

// Answers the SOCKS5 greeting and reads the request; nothing when the client
// was refused or went away.
awaitable<std::optional<ClientRequest>> acceptSocks5(BufferedConn& conn,
                                                     std::size_t greetingLength) {
  tcp::socket& client = conn.Conn();
  conn.Read(greetingLength);
  static constexpr char kNoAuthentication[] = {5, 0};
  WholeWrite choice(client, asio::buffer(kNoAuthentication));
  while (choice.mustWait()) choice.waited(co_await choice.wait());
  if (choice.result().error) co_return std::nullopt;
  // The request is sent only after the client has read this answer (unless
  // it came with the greeting, already buffered).
  if (conn.Buffered() == 0) conn.expectAnswer();
  auto read = co_await socks::NewRequest(conn);
  if (!read) {
    co_await sendAndClose(client, refusalText(read.error()));
    co_return std::nullopt;
  }
  const socks::Socks5Request& request = read.value();
  switch (request.command) {
    case 1: {  // CONNECT: answered before anything is dialled
      // A target that can't exist is refused before any reply of success:
      // general failure (01), then the connection is closed. A request's
      // port takes two bytes and its name at most 255: only port 0 and an
      // empty name can't exist.
      if (request.port == "0" || request.host.empty()) {
        co_await sendAndClose(client, socks::NewReply(1, "0.0.0.0:0"));
        co_return std::nullopt;
      }
      WholeWrite reply(client, asio::buffer(kConnectSucceeded));
      while (reply.mustWait()) reply.waited(co_await reply.wait());
      co_return ClientRequest{request.target, conn.ReadAll()};
    }
    case 2:  // BIND
      co_await writeAll(client, asio::buffer(socks::NewReply(9, "0.0.0.0:0")));
      co_await sendAndClose(client, refusalText("CMD_BIND_ERROR"));
      co_return std::nullopt;
    case 3:  // UDP ASSOCIATE: not supported (07), then the refusal as for BIND
      co_await writeAll(client, asio::buffer(socks::NewReply(7, "0.0.0.0:0")));
      co_await sendAndClose(client, refusalText("CMD_ASSOCIATE_ERROR"));
      co_return std::nullopt;
    default:  // an unsupported command is answered as such
      co_await sendAndClose(client, socks::NewReply(7, "0.0.0.0:0"));
      co_return std::nullopt;
  }
}

// Reads until the head is complete (its blank line arrived) or `limit`
// bytes are buffered; false when the client went away or ran out of time.
awaitable<bool> completeHead(BufferedConn& conn, std::size_t limit) {
  while (headLength(conn.Peek(limit)) == std::string_view::npos && conn.Buffered() < limit) {
    const std::string error = co_await conn.fill(limit - conn.Buffered());
    if (!error.empty()) co_return false;
  }
  co_return true;
}

bool startsWithConnect(std::string_view peek) {
  if (peek.size() <= 6) return false;
  std::string word(peek.substr(0, 7));
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word == "connect";
}

awaitable<std::optional<ClientRequest>> acceptHttp(BufferedConn& conn) {
  tcp::socket& client = conn.Conn();
  const bool isConnect = startsWithConnect(conn.Peek(kPeekLimit));
  // A client that sends its head in pieces is waited for.
  const std::size_t limit = isConnect ? kPeekLimit : kPlainHeadLimit;
  if (!co_await completeHead(conn, limit)) {
    CloseConn(client);
    co_return std::nullopt;
  }
  const std::size_t headEnd = headLength(conn.Peek(limit));
  if (!isConnect && headEnd == std::string_view::npos) {
    co_await sendAndClose(client, refusalText("request head too large"));
    co_return std::nullopt;
  }
  auto outcome = co_await NewHTTPRequest(conn, isConnect ? kPeekLimit : headEnd);
  if (!outcome.request) {
    if (!outcome.closeConnection)
      co_await sendAndClose(client, refusalText(outcome.request.error()));
    co_return std::nullopt;
  }
  const HTTPRequest& request = outcome.request.value();
  // A target that can't exist is refused before any answer of success.
  if (const std::string why = impossibleTarget(request.Host); !why.empty()) {
    co_await sendAndClose(client, refusalText(why));
    co_return std::nullopt;
  }
  if (isConnect) {
    // Bytes sent right after the head (a pipelined TLS hello) go to the target.
    const std::size_t connectHeadEnd = headLength(request.HeadBuf);
    std::string early = connectHeadEnd == std::string::npos
                            ? std::string()
                            : request.HeadBuf.substr(connectHeadEnd);
    WholeWrite reply(client, asio::buffer(kConnectEstablished));
    while (reply.mustWait()) reply.waited(co_await reply.wait());
    co_return ClientRequest{request.Host, early + conn.ReadAll()};
  }
  co_return ClientRequest{request.Host, rewriteAbsoluteRequest(request.HeadBuf) + conn.ReadAll(),
                          true};
}

// Finds out what the client wants and answers its handshake, which must be
// whole within `limit`: every wait for the client's bytes ends at one
// deadline. The deadline goes with the handshake, so a relayed connection
// carries none.
awaitable<std::optional<ClientRequest>> readClientRequest(tcp::socket& client,
                                                          std::chrono::milliseconds limit) {
  BufferedConn conn(client);
  conn.setDeadline(limit);
  // The first bytes have usually arrived by the time the connection is
  // served; when they have not, the wait holds no buffer, so that a
  // connection that sends nothing holds no memory.
  if (!conn.fillNow(kFirstReadSize)) {
    conn.expectAnswer();  // just found empty: no second look before the wait
    co_await conn.fill(kFirstReadSize);
  }
  if (conn.Buffered() == 0) {
    CloseConn(client);
    co_return std::nullopt;
  }
  // Bytes that arrived before a failure are still looked at.
  const std::size_t peeked = std::min(conn.Buffered(), kPeekLimit);
  const std::string_view peek = conn.Peek(peeked);
  if (socks::isSocks5Greeting(peek)) co_return co_await acceptSocks5(conn, peeked);
  if (!IsHTTP(peek)) {
    co_await sendAndClose(client, refusalText("Unsupported protocol"));
    co_return std::nullopt;
  }
  co_return co_await acceptHttp(conn);
}

// What a connection to a port needs of its session. Taken under the session
// lock, without copying the whole session for every connection.
struct PortUpstream {
  std::int64_t ipType = 0;
  std::int64_t checkType = 0;
  bool hasSerial = false;
  std::string region;
  std::string clientIp;
  std::string upstreamUser;  // the gateway's user name, for a line through the gateway
};

std::optional<PortUpstream> upstreamOfPort(int port, const std::string& user) {
  EngineState& s = state();
  std::lock_guard lock(s.sessionLock);
  const Session* session = s.sessions.find(port);
  if (session == nullptr) return std::nullopt;
  PortUpstream upstream;
  upstream.ipType = session->IpType;
  upstream.checkType = session->CheckType;
  upstream.hasSerial = !session->Sn.empty();
  if (session->IpType == 0) {
    upstream.region = session->ServerRegion;
    if (upstream.hasSerial) upstream.upstreamUser = UpstreamUserName(user, *session);
  } else if (session->IpType == 1) {
    upstream.clientIp = session->ClientIp;
  }
  return upstream;
}

// The dialer of a port's session (its gateway or static host), or the
// refusal its client gets (an empty one: the connection is only closed).
// Plain code, not a coroutine: every proxied connection asks.
Result<socks::Dialer> dialerOfPort(int port, const std::string& user, const std::string& password) {
  auto session = upstreamOfPort(port, user);
  if (!session) return Error{"No IP selected for this port!"};
  if (session->ipType == 0) {
    if (!session->hasSerial) return Error{"The IP specified by the port is not available"};
    if (DefaultProxyServer(state().auth).empty()) return Error{"Service acquisition failed"};
    return socks::NewSocks5("tcp",
                            SessionGateway(state().auth, session->checkType, session->region),
                            socks::UsernamePassword{std::move(session->upstreamUser), password},
                            socks::kGatewayVersion);
  }
  if (session->ipType == 1) {
    return socks::NewSocks5("tcp", joinHostPort(session->clientIp, "6555"),
                            socks::UsernamePassword{user, password}, socks::kStandardVersion);
  }
  return Error{""};
}

void countTraffic(std::size_t fromUpstream, std::size_t toUpstream) {
  EngineState& s = state();
  s.trafficTotal.fetch_add(fromUpstream + toUpstream, std::memory_order_relaxed);
  if (fromUpstream != 0) s.trafficFromUpstream.fetch_add(fromUpstream, std::memory_order_relaxed);
  if (toUpstream != 0) s.trafficToUpstream.fetch_add(toUpstream, std::memory_order_relaxed);
}

}  // namespace

std::string refusalText(std::string_view message) {
  return "HTTP/1.1 401 Unauthorized\nContent-Type: text/plain; charset=utf-8\nWWW-Authenticate: "
         "Basic "
         "realm=\"proxy\"\n\nerrorMsg: " +
         std::string(message);
}

awaitable<void> handleHTTPProxy(tcp::socket client, DescriptorLease descriptor, int port,
                                std::shared_ptr<const Credentials> credentials,
                                std::chrono::milliseconds handshakeLimit, TaskSet& connections) {
  // While this handshake is under way on the accepting loop, the next
  // connection goes to another loop.
  const auto handshake = Runtime::instance().markHandshake();
  std::optional<ClientRequest> request;
  {
    // Counted among the handshakes under way until it is whole.
    PendingHandshakes::Place waiting(state().handshakes, client);
    request = co_await readClientRequest(client, handshakeLimit);
  }
  if (!request) co_return;
  // Every step from here is awaited in this frame: each proxied connection
  // makes them all.
  auto dial = dialerOfPort(port, credentials->user, credentials->password);
  if (!dial) {
    if (dial.error().empty()) {
      CloseConn(client);
    } else {
      co_await sendAndClose(client, refusalText(dial.error()));
    }
    co_return;
  }
  DescriptorLease upstreamDescriptor;
  auto upstream = co_await socks::Dial(dial.value(), "tcp", request->target, upstreamDescriptor);
  if (!upstream) {
    // The password never reaches the log.
    logLine("HandleHTTPProxy Dial error: " + dial.value().Authenticate->Username + " " +
            upstream.error() + " " + request->target);
    CloseConn(client);
    co_return;
  }
  if (request->plainExchange) {
    co_await relayPlainExchange(client, upstream.value(), request->firstToUpstream, countTraffic);
    co_return;
  }
  // The relay takes both sockets and becomes a task of the port's own, so
  // that this handler's frame ends with the handshake: what stays for the
  // connection's life is the relay's object, with no coroutine frame.
  RelayOptions options{std::move(request->firstToUpstream), countTraffic};
  descriptor.join(std::move(upstreamDescriptor));
  options.descriptors = std::move(descriptor);
  auto relayTask = connections.track(client.get_executor());
  startRelay(std::move(client), std::move(upstream).value(), std::move(options),
             relayTask.cancellation, std::move(relayTask.ended));
}

}  // namespace kiv::engine::proxy
