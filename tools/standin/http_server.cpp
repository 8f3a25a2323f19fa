/*
 * Accepts connections and serves HTTP requests on them one after another, plain or over TLS. Each
 * accepted socket gets its own task, which shakes hands if needed and then loops: read, convert to
 * an HttpRequest, dispatch to the router, log, reply. The server keeps references to the pool,
 * task set, router and log, so these must outlive it and its tasks. Waits on the client for a
 * request, a handshake or a TLS shutdown are bounded by a timeout.
 */
#include "http_server.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <variant>

#include "http_router.h"
#include "io_pool.h"
#include "loopback.h"
#include "request_log.h"
#include "socks_server.h"
#include "task_set.h"

namespace kiv::standin {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using namespace std::chrono_literals;

// Keep-alive connections that stay quiet this long are closed.
constexpr auto kIdleLimit = 60s;
// Applies to the handshake and again, separately, to the closing shutdown.
constexpr auto kTlsLimit = 10s;
// 16 MiB, or 16777216 bytes. A larger body makes the read fail, which closes the connection
// without a reply.
constexpr std::uint64_t kBodyLimit = 16 * 1024 * 1024;

HttpRequest toHttpRequest(http::request<http::string_body>&& message, std::string remote) {
  HttpRequest request;
  request.method = std::string(message.method_string());
  request.target = std::string(message.target());
  const auto question = request.target.find('?');
  // For "/a?b=1" the "?" is at 2, so the path is "/a" and the query is b = 1. Without a "?" the
  // position is npos and the path is the whole target.
  request.path = request.target.substr(0, question);
  if (question != std::string::npos) {
    request.query = parseUrlEncoded(std::string_view(request.target).substr(question + 1));
  }
  for (const auto& field : message) {
    request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  request.body = std::move(message.body());
  // Needs the headers and the body filled in above, so it has to come after both.
  request.form = parseForm(request.header("Content-Type"), request.body);
  request.remote = std::move(remote);
  return request;
}

// The session token stands for a signed-in account as much as its password does; the
// balance request sends it as a form field besides the header.
bool isSecretField(std::string_view name) {
  return boost::algorithm::iequals(name, "pwd") || boost::algorithm::iequals(name, "password") ||
         boost::algorithm::iequals(name, "session-id");
}

bool isSecretHeader(std::string_view name) { return boost::algorithm::iequals(name, "session-id"); }

// An empty secret stays empty, so that the log still tells a missing session apart.
std::string masked(bool secret, const std::string& value) {
  return secret && !value.empty() ? std::string("***") : value;
}

// The JSON objects hold one value per name, so of a repeated field or header the last value is the
// one logged.
LogEntry logEntry(const std::string& service, const HttpRequest& request, unsigned status) {
  LogEntry entry;
  entry["service"] = service;
  entry["method"] = request.method;
  entry["path"] = request.path;
  entry["query"] = LogEntry::object();
  for (const auto& [name, value] : request.query) entry["query"][name] = value;
  entry["headers"] = LogEntry::object();
  for (const auto& [name, value] : request.headers) {
    entry["headers"][name] = masked(isSecretHeader(name), value);
  }
  entry["form"] = LogEntry::object();
  for (const auto& [name, value] : request.form) {
    entry["form"][name] = masked(isSecretField(name), value);
  }
  entry["status"] = status;
  return entry;
}

}  // namespace

std::shared_ptr<asio::ssl::context> makeTlsContext(const std::string& certificateFile,
                                                   const std::string& keyFile) {
  // The tls_server method negotiates the version with the client; the options below rule out the
  // old SSL versions. Loading the files throws when one can't be read or parsed, so a bad
  // certificate shows up here and not at the first handshake.
  auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
  context->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                       asio::ssl::context::no_sslv3);
  context->use_certificate_chain_file(certificateFile);
  context->use_private_key_file(keyFile, asio::ssl::context::pem);
  return context;
}

// The acceptor is opened here, so localEndpoint() works before start(); connections are accepted
// once start() has spawned the loop.
HttpServer::HttpServer(IoPool& pool, TaskSet& tasks, const tcp::endpoint& endpoint,
                       std::string service, const HttpRouter& router, RequestLog& log,
                       std::shared_ptr<asio::ssl::context> tls)
    : pool_(pool),
      tasks_(tasks),
      acceptor_(openAcceptor(pool, endpoint)),
      service_(std::move(service)),
      router_(router),
      log_(log),
      tls_(std::move(tls)) {}

void HttpServer::start() { tasks_.spawn(acceptor_.get_executor(), acceptLoop()); }

awaitable<void> HttpServer::acceptLoop() {
  for (;;) {
    // The new socket is bound to the executor of pool_.next() and not to the acceptor's, so its
    // connection runs wherever the pool places it.
    auto [error, socket] = co_await acceptor_.async_accept(
        asio::any_io_executor(pool_.next().get_executor()), use_nothrow);
    // Closing or cancelling the acceptor gives this error, and it is the one that ends the loop.
    if (error == asio::error::operation_aborted) co_return;
    if (error) {
      // Other errors, such as running out of file descriptors, could come back at once; the pause
      // keeps the loop from spinning.
      co_await timeout(50ms);
      continue;
    }
    // Fetched before the call below, since the order in which arguments are evaluated is not fixed
    // and the socket is moved there.
    const auto executor = socket.get_executor();
    tasks_.spawn(executor, serveConnection(std::move(socket)));
  }
}

awaitable<void> HttpServer::serveConnection(tcp::socket socket) {
  boost::system::error_code error;
  // The peer may already be gone; with the error argument this leaves the remote text empty and
  // doesn't throw.
  const auto peer = socket.remote_endpoint(error);
  const std::string remote =
      error ? std::string() : endpointText(peer.address().to_string(), peer.port());
  if (!tls_) {
    co_await serveExchanges(socket, remote);
    // Tells the client that no more data follows. The error is ignored, because the connection
    // ends here either way.
    socket.shutdown(tcp::socket::shutdown_send, error);
    co_return;
  }
  asio::ssl::stream<tcp::socket> stream(std::move(socket), *tls_);
  // The || runs both operations and cancels the one that loses; index 1 means the time ran out
  // first.
  auto handshake = co_await (stream.async_handshake(asio::ssl::stream_base::server, use_nothrow) ||
                             timeout(kTlsLimit));
  if (handshake.index() == 1) co_return;
  if (const auto [handshakeError] = std::get<0>(handshake); handshakeError) {
    co_return;  // a client that refused our certificate, for instance
  }
  co_await serveExchanges(stream, remote);
  // The shutdown waits for the peer's answer, which may never come, hence the limit.
  co_await (stream.async_shutdown(use_nothrow) || timeout(kTlsLimit));
}

template <class Stream>
awaitable<void> HttpServer::serveExchanges(Stream& stream, const std::string& remote) {
  // Lives outside the loop because a read may take in the start of the next request, and those
  // bytes must still be there for the next round.
  beast::flat_buffer buffer;
  for (;;) {
    // A parser handles a single message, so each round needs a new one.
    http::request_parser<http::string_body> parser;
    parser.body_limit(kBodyLimit);
    auto received =
        co_await (http::async_read(stream, buffer, parser, use_nothrow) || timeout(kIdleLimit));
    // The limit spans the whole read, not just the silence before it: a request that takes over 60
    // seconds to arrive is dropped too.
    if (received.index() == 1) co_return;
    if (std::get<0>(std::get<0>(received))) co_return;  // end of stream or not HTTP

    auto message = parser.release();
    // Version and keep-alive are read now because the message is moved away two lines further on.
    const unsigned version = message.version();
    const bool keepAlive = message.keep_alive();
    const auto request = toHttpRequest(std::move(message), remote);

    HttpReply reply;
    // An exception from a handler costs its request a 500 answer, but the connection goes on.
    try {
      reply = co_await router_.dispatch(request);
    } catch (const boost::system::system_error& error) {
      if (error.code() == asio::error::operation_aborted) throw;  // the stand-in is stopping
      reply = HttpReply::json({{"code", -1}, {"msg", error.what()}, {"data", nullptr}}, 500);
    } catch (const std::exception& error) {
      reply = HttpReply::json({{"code", -1}, {"msg", error.what()}, {"data", nullptr}}, 500);
    }
    // Logged before the reply is written, so a client that has its answer can already find the
    // entry in the log. A reply that fails to send is logged as well.
    if (router_.logs(request.path)) log_.append(logEntry(service_, request, reply.status));

    http::response<http::string_body> response{static_cast<http::status>(reply.status), version};
    response.set(http::field::content_type, reply.contentType);
    response.keep_alive(keepAlive);
    response.body() = std::move(reply.body);
    // Sets the Content-Length from the body, so the body must be in place first.
    response.prepare_payload();
    auto [error, written] = co_await http::async_write(stream, response, use_nothrow);
    if (error || !keepAlive) co_return;
  }
}

}  // namespace kiv::standin
