#include "lib/control_server.h"

#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <chrono>
#include <optional>
#include <sstream>

#include "lib/utils/accept_loop.h"
#include "lib/utils/awaitables.h"
#include "lib/utils/go_text.h"
#include "lib/utils/graceful_close.h"
#include "lib/utils/log.h"

namespace kiv::engine {
namespace asio = boost::asio;
using asio::awaitable;
using asio::use_awaitable;

namespace {

namespace beast = boost::beast;

// Batch bindings of a whole port range arrive as one form field.
constexpr std::uint64_t kRequestBodyLimit = 64 * 1024 * 1024;
// The request line and the header fields together.
constexpr std::uint32_t kHeadLimit = 8 * 1024;
// What one read takes while a connection waits for its next request.
constexpr std::size_t kWaitingRead = 1024;

// Reads the head of the next request into `parser`: its first bytes within
// the idle limit (unless they are here already or the connection is new),
// and the whole head within the head limit from then on.
awaitable<boost::system::error_code> readHead(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                                              http::request_parser<http::string_body>& parser,
                                              const ControlLimits& limits, bool firstRequest) {
  if (!firstRequest && buffer.size() == 0) {
    stream.expires_after(limits.idle);
    auto [waitError, n] = co_await stream.async_read_some(buffer.prepare(kWaitingRead), kAsTuple);
    buffer.commit(n);
    if (waitError) co_return waitError;
  }
  stream.expires_after(limits.head);
  auto [headError, headBytes] = co_await http::async_read_header(stream, buffer, parser, kAsTuple);
  (void)headBytes;
  co_return headError;
}

// Reads the body of the request whose head `parser` holds, within the idle limit.
awaitable<boost::system::error_code> readBody(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                                              http::request_parser<http::string_body>& parser,
                                              const ControlLimits& limits) {
  stream.expires_after(limits.idle);
  auto [bodyError, bodyBytes] = co_await http::async_read(stream, buffer, parser, kAsTuple);
  (void)bodyBytes;
  co_return bodyError;
}

// The status for a request that failed on a size limit, if it did.
std::optional<http::status> oversizedStatus(const boost::system::error_code& readError,
                                            const http::request_parser<http::string_body>& parser) {
  if (readError == http::error::body_limit) return http::status::payload_too_large;
  if (readError != http::error::header_limit) return std::nullopt;
  // The request line is parsed first: without a target it was the line that ran over.
  return parser.get().target().empty() ? http::status::uri_too_long
                                       : http::status::request_header_fields_too_large;
}

std::string closingAnswer(http::status status) {
  http::response<http::string_body> message{status, 11};
  message.set(http::field::content_type, "text/plain; charset=utf-8");
  message.body() = std::to_string(static_cast<unsigned>(status)) + " " +
                   std::string(http::obsolete_reason(status));
  message.keep_alive(false);
  message.prepare_payload();
  std::ostringstream text;
  text << message;
  return text.str();
}

std::string trimmedCopy(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

ControlRequest::ControlRequest(http::request<http::string_body> message, tcp::endpoint remote)
    : message_(std::move(message)), remote_(std::move(remote)) {
  method_ = std::string(message_.method_string());
  const std::string_view target = message_.target();
  const std::size_t question = target.find('?');
  path_ = std::string(target.substr(0, question));
  if (question != std::string_view::npos) query_ = parseUrlEncoded(target.substr(question + 1));
  // Routes read their fields from the body whatever the method: a GET that
  // carries a form is read like a POST.
  form_ = parseFormBody(header("Content-Type"), message_.body());
}

std::string ControlRequest::header(std::string_view name) const {
  const auto it = message_.find(name);
  return it == message_.end() ? std::string() : std::string(it->value());
}

std::string ControlRequest::remoteAddress() const {
  const auto address = remote_.address();
  if (address.is_v6()) return "[" + address.to_string() + "]:" + std::to_string(remote_.port());
  return address.to_string() + ":" + std::to_string(remote_.port());
}

std::string ControlRequest::clientIp() const {
  const std::string forwarded = header("X-Forwarded-For");
  if (!forwarded.empty()) {
    const std::string first =
        trimmedCopy(std::string_view(forwarded).substr(0, forwarded.find(',')));
    if (!first.empty()) return first;
  }
  const std::string real = trimmedCopy(header("X-Real-Ip"));
  if (!real.empty()) return real;
  return remote_.address().to_string();
}

awaitable<void> ControlExchange::reply(ControlResponse response) {
  if (replied_) co_return;
  replied_ = true;
  co_await send_(std::move(response));
}

ControlServer::ControlServer(asio::io_context& loop, std::shared_ptr<TaskSet> acceptLoops,
                             std::shared_ptr<TaskSet> connections, ControlLimits limits)
    : loop_(loop),
      acceptor_(loop),
      acceptLoops_(std::move(acceptLoops)),
      connections_(std::move(connections)),
      limits_(limits) {}

void ControlServer::addRoute(std::string method, std::string path, RouteHandler handler) {
  routes_.push_back({std::move(method), std::move(path), std::move(handler)});
}

Status ControlServer::listen(const std::string& host, std::uint16_t port) {
  tcp::endpoint endpoint;
  if (host.empty()) {
    endpoint = tcp::endpoint(tcp::v6(), port);
  } else {
    boost::system::error_code ec;
    const auto address = asio::ip::make_address(host, ec);
    if (ec) {
      return Error{"listen tcp " + host + ":" + std::to_string(port) + ": address " + host +
                   ": invalid address"};
    }
    endpoint = tcp::endpoint(address, port);
  }
  auto ec = listenOn(acceptor_, endpoint, /*tuneForRelay=*/false);
  if (ec && host.empty()) {
    // No IPv6 on this machine: every IPv4 interface then.
    ec = listenOn(acceptor_, tcp::endpoint(tcp::v4(), port), /*tuneForRelay=*/false);
  }
  if (ec) return Error{"listen tcp " + host + ":" + std::to_string(port) + ": " + ec.message()};
  return {};
}

std::uint16_t ControlServer::port() const {
  boost::system::error_code ec;
  return acceptor_.local_endpoint(ec).port();
}

void ControlServer::start() {
  // Control connections have slots of their own, not counted in the budget.
  auto serveOne = [self = shared_from_this()](tcp::socket socket, tcp::endpoint remote,
                                              DescriptorLease) {
    return serve(self, std::move(socket), std::move(remote));
  };
  auto onControlLoop = [this]() -> asio::io_context& { return loop_; };
  auto accepting = [](std::shared_ptr<ControlServer> self, auto pick,
                      ConnectionHandler handler) -> awaitable<void> {
    Admission admission{.fromBudget = false, .admit = [raw = self.get()] { return raw->admit(); }};
    co_await acceptLoop(self->acceptor_, std::move(pick), *self->connections_, std::move(handler),
                        std::move(admission));
  };
  acceptLoops_->spawn(loop_.get_executor(), accepting(shared_from_this(), onControlLoop, serveOne));
}

bool ControlServer::admit() {
  // Evicted connections no longer hold a slot, though their serving may not
  // have ended yet.
  if (connections_->size() - evicted_ < limits_.connections) return true;
  // Full: the connection that has waited longest without a request head (a
  // silent or slow caller, or one idle between requests) makes room, so that
  // callers that send their request at once always get in. When every
  // connection has a request under way, the new one is closed at once.
  if (waitingForHead_.empty()) return false;
  WaitingForHead& longest = *waitingForHead_.front();
  stopWaiting(longest);
  longest.evicted = true;
  ++evicted_;
  longest.stream->close();
  return true;
}

void ControlServer::startWaiting(WaitingForHead& waiting) {
  waiting.place = waitingForHead_.insert(waitingForHead_.end(), &waiting);
  waiting.queued = true;
}

void ControlServer::stopWaiting(WaitingForHead& waiting) {
  if (!waiting.queued) return;
  waitingForHead_.erase(waiting.place);
  waiting.queued = false;
}

void ControlServer::close() {
  closed_ = true;
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  connections_->cancelAll();
}

const ControlServer::Route* ControlServer::findRoute(const std::string& method,
                                                     const std::string& path) const {
  for (const auto& route : routes_) {
    if (route.method == method && route.path == path) return &route;
  }
  return nullptr;
}

awaitable<void> ControlServer::serve(std::shared_ptr<ControlServer> self, tcp::socket socket,
                                     tcp::endpoint remote) {
  beast::tcp_stream stream(std::move(socket));
  beast::flat_buffer buffer;
  // Leaves the waiting list on every road out, and gives back the slot of an
  // evicted connection once its serving has ended.
  struct Waiting : WaitingForHead {
    Waiting(ControlServer& server, beast::tcp_stream& stream)
        : WaitingForHead{&stream}, server(server) {}
    ~Waiting() {
      server.stopWaiting(*this);
      if (evicted) --server.evicted_;
    }
    ControlServer& server;
  } waiting(*self, stream);
  for (bool firstRequest = true;; firstRequest = false) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(kHeadLimit);
    parser.body_limit(kRequestBodyLimit);
    self->startWaiting(waiting);
    auto readError = co_await readHead(stream, buffer, parser, self->limits_, firstRequest);
    self->stopWaiting(waiting);
    if (waiting.evicted) break;  // closed already
    if (!readError) readError = co_await readBody(stream, buffer, parser, self->limits_);
    stream.expires_never();
    if (const auto status = oversizedStatus(readError, parser)) {
      co_await sendAndClose(stream.socket(), closingAnswer(*status));
      co_return;
    }
    // A request that arrives as the server closes is not served.
    if (readError || self->closed_) break;
    const bool keepAlive = parser.get().keep_alive();
    const unsigned version = parser.get().version();
    ControlRequest request(parser.release(), remote);
    const auto started = std::chrono::steady_clock::now();

    unsigned status = 0;
    bool writeFailed = false;
    auto send = [&](ControlResponse response) -> awaitable<void> {
      http::response<http::string_body> message{static_cast<http::status>(response.status),
                                                version};
      if (!response.contentType.empty())
        message.set(http::field::content_type, response.contentType);
      message.body() = std::move(response.body);
      message.keep_alive(keepAlive);
      message.prepare_payload();
      status = response.status;
      // A caller that doesn't take its answer is idle too.
      stream.expires_after(self->limits_.idle);
      auto [writeError, written] = co_await http::async_write(stream, message, kAsTuple);
      (void)written;
      stream.expires_never();
      writeFailed = static_cast<bool>(writeError);
    };
    ControlExchange exchange(request, send);

    if (const Route* route = self->findRoute(request.method(), request.path())) {
      std::exception_ptr failure;
      try {
        co_await route->handler(exchange);
      } catch (const std::exception& e) {
        logf("control request {} {} failed: {}", request.method(), request.path(), e.what());
        failure = std::current_exception();
      }
      // (Responses are built before the co_await: GCC 12 destroys braced
      // temporaries of a co_await expression twice.)
      if (failure && !exchange.replied()) {
        ControlResponse failed{500, "text/plain; charset=utf-8", "500 Internal Server Error"};
        co_await exchange.reply(std::move(failed));
      } else if (!exchange.replied()) {
        ControlResponse empty{200, "", ""};
        co_await exchange.reply(std::move(empty));
      }
    } else {
      ControlResponse notFound{404, "text/plain; charset=utf-8", "404 page not found"};
      co_await exchange.reply(std::move(notFound));
    }
    printLinef("[CONTROL] {} | {} | {} | {} \"{}\"", status,
               formatDuration(std::chrono::steady_clock::now() - started), request.clientIp(),
               request.method(), request.path());
    if (writeFailed || !keepAlive || self->closed_) break;
  }
  boost::system::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream.socket().close(ignored);
}

}  // namespace kiv::engine
