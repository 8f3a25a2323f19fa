/*
 * Sends one HTTP/1.1 request over a connection of its own and gives back the reply's body or an
 * error text. performHttp races performUnlimited against a timer; performUnlimited splits the URL,
 * connects through the exchange's connector or directly, adds TLS for https, and hands either kind
 * of stream to exchangeOn. Expected failures travel as Result values, and performHttp puts the
 * method and URL before them. The exchanges share one TLS context and nothing else.
 */
#include "lib/utils/http_client.h"

#include "lib/utils/awaitables.h"
#include "lib/utils/sockets.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/url/parse.hpp>

#include <fmt/format.h>

namespace kiv::engine {
namespace asio = boost::asio;
namespace http = boost::beast::http;
namespace ssl = asio::ssl;
using asio::awaitable;
using tcp = asio::ip::tcp;
using namespace asio::experimental::awaitable_operators;

namespace {

// In bytes, 64 MiB. A longer reply fails the read with an error; it is not cut short.
constexpr std::uint64_t kReplyBodyLimit = 64 * 1024 * 1024;

// Built on the first call and then shared, so the trust store is set up once. Streams made from it
// inherit verify_peer, which checks the certificate chain; the host name is checked per stream in
// performUnlimited.
ssl::context& tlsContext() {
  static ssl::context context = [] {
    ssl::context c(ssl::context::tls_client);
    c.set_default_verify_paths();  // honours SSL_CERT_FILE / SSL_CERT_DIR
    c.set_verify_mode(ssl::verify_peer);
    return c;
  }();
  return context;
}

struct Target {
  bool tls = false;
  std::string host;
  std::string port;
  std::string pathAndQuery;
};

Result<Target> parseTarget(const std::string& url) {
  auto parsed = boost::urls::parse_uri(url);
  if (!parsed) return Error{"parse " + url + ": " + parsed.error().message()};
  Target target;
  const auto scheme = parsed->scheme();
  if (scheme == "https") {
    target.tls = true;
  } else if (scheme != "http") {
    return Error{"unsupported protocol scheme " + fmt::format("\"{}\"", std::string(scheme))};
  }
  target.host = std::string(parsed->host_address());
  if (target.host.empty()) return Error{"http: no Host in request URL"};
  target.port = parsed->has_port() ? std::string(parsed->port()) : (target.tls ? "443" : "80");
  target.pathAndQuery = std::string(parsed->encoded_path());
  if (target.pathAndQuery.empty()) target.pathAndQuery = "/";
  if (parsed->has_query()) target.pathAndQuery += "?" + std::string(parsed->encoded_query());
  return target;
}

awaitable<Result<tcp::socket>> connectTo(const Target& target, DescriptorLease& descriptor) {
  co_return co_await dialTcp(target.host, target.port, descriptor);
}

// A template, so that the plain socket and the TLS stream share one path. The request is written
// whole before the reply is read, and the status is not looked at.
template <class Stream>
awaitable<Result<std::string>> exchangeOn(Stream& stream, const Target& target,
                                          const HttpExchange& exchange) {
  http::request<http::string_body> request;
  request.method_string(exchange.method);
  request.target(target.pathAndQuery);
  request.version(11);
  // The Host header names the port only when it differs from the scheme's own: https on 443 sends
  // "example.com", on 8443 "example.com:8443".
  const bool defaultPort =
      (target.tls && target.port == "443") || (!target.tls && target.port == "80");
  request.set(http::field::host, defaultPort ? target.host : target.host + ":" + target.port);
  // insert adds a field beside one of the same name, where set would replace it; repeated headers
  // depend on that.
  for (const auto& [name, value] : exchange.headers) request.insert(name, value);
  // prepare_payload writes the Content-Length. An empty POST goes through it too and announces
  // length 0, while a GET without a body announces none.
  if (!exchange.body.empty() || exchange.method == "POST") {
    request.body() = exchange.body;
    request.prepare_payload();
  }
  auto [writeError, written] = co_await http::async_write(stream, request, kAsTuple);
  (void)written;
  if (writeError) co_return Error{writeError.message()};
  boost::beast::flat_buffer buffer;
  // A parser, not a plain response, because only the parser lets the body limit be changed.
  http::response_parser<http::string_body> parser;
  parser.body_limit(kReplyBodyLimit);
  auto [readError, read] = co_await http::async_read(stream, buffer, parser, kAsTuple);
  (void)read;
  if (readError) co_return Error{readError.message()};
  co_return parser.release().body();
}

// Takes the exchange by value so that the coroutine's frame owns it across every suspension. The
// lease is declared before the socket and so is released after it.
awaitable<Result<std::string>> performUnlimited(HttpExchange exchange) {
  auto target = parseTarget(exchange.url);
  if (!target) co_return Error{target.error()};
  // Kept while the connection is: it counts the connection's descriptor.
  DescriptorLease descriptor;
  // (No co_await inside a conditional expression: GCC 12 destroys its result twice.)
  Result<tcp::socket> connected;
  if (exchange.connector) {
    connected = co_await exchange.connector(target.value().host, target.value().port, descriptor);
  } else {
    connected = co_await connectTo(target.value(), descriptor);
  }
  if (!connected) co_return Error{connected.error()};
  if (!target.value().tls) {
    tcp::socket socket = std::move(connected).value();
    auto result = co_await exchangeOn(socket, target.value(), exchange);
    boost::system::error_code ignored;
    // The reply is already in hand, and a peer that closed first makes this call fail, so its
    // error says nothing about the result.
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    co_return result;
  }
  ssl::stream<tcp::socket> stream(std::move(connected).value(), tlsContext());
  const std::string& host = target.value().host;
  // The name goes out in the first handshake message, so it must be set before the handshake; a
  // server with several sites picks its certificate by it.
  if (!SSL_set_tlsext_host_name(stream.native_handle(), host.c_str())) {
    co_return Error{"tls: cannot set the server name"};
  }
  // Without this, any certificate with a valid chain would pass, whatever host it was issued for.
  stream.set_verify_callback(ssl::host_name_verification(host));
  auto [handshakeError] = co_await stream.async_handshake(ssl::stream_base::client, kAsTuple);
  if (handshakeError) co_return Error{"tls: " + handshakeError.message()};
  auto result = co_await exchangeOn(stream, target.value(), exchange);
  // Many servers drop the connection without answering the TLS close, so an error here must not
  // spoil a reply that was read in full.
  auto [shutdownError] = co_await stream.async_shutdown(kAsTuple);
  (void)shutdownError;
  co_return result;
}

}  // namespace

awaitable<Result<std::string>> performHttp(HttpExchange exchange) {
  // Built first, because the exchange is moved away below.
  const std::string description =
      (exchange.method == "GET" ? "Get \"" : "Post \"") + exchange.url + "\": ";
  // Started before the URL is even parsed, so the limit covers connecting, the handshake and the
  // whole body.
  asio::steady_timer timer(co_await asio::this_coro::executor, exchange.limit);
  // The first side to finish cancels the other. A failed request still returns normally, as a
  // Result holding an error, so it ends the race at once and doesn't wait for the timer. Index 0
  // is the request, index 1 the timer.
  auto outcome =
      co_await (performUnlimited(std::move(exchange)) || timer.async_wait(asio::use_awaitable));
  if (outcome.index() == 1) {
    co_return Error{description +
                    "context deadline exceeded (Client.Timeout exceeded while awaiting headers)"};
  }
  auto result = std::move(std::get<0>(outcome));
  if (!result) co_return Error{description + result.error()};
  co_return result;
}

}  // namespace kiv::engine
