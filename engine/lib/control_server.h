#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/control_limits.h"
#include "lib/utils/form.h"
#include "lib/utils/result.h"
#include "lib/utils/task_set.h"

namespace kiv::engine {

namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

// One control request as the route handlers read it.
class ControlRequest {
 public:
  ControlRequest(http::request<http::string_body> message, tcp::endpoint remote);

  const std::string& method() const { return method_; }
  const std::string& path() const { return path_; }
  std::string header(std::string_view name) const;
  // The connection's remote address as "ip:port".
  std::string remoteAddress() const;
  const tcp::endpoint& remoteEndpoint() const { return remote_; }
  // The client's address with forwarding headers honoured.
  std::string clientIp() const;
  // Fields of the body (URL-encoded or multipart), whatever the method.
  const FormFields& form() const { return form_; }
  // Fields of the URL query.
  const FormFields& query() const { return query_; }
  const http::request<http::string_body>& message() const { return message_; }

 private:
  http::request<http::string_body> message_;
  tcp::endpoint remote_;
  std::string method_;
  std::string path_;
  FormFields form_;
  FormFields query_;
};

struct ControlResponse {
  unsigned status = 200;
  std::string contentType;
  std::string body;
};

// A request being answered. A handler replies once; it may go on working
// after its reply (the extraction route sends its reports afterwards).
class ControlExchange {
 public:
  ControlExchange(ControlRequest& request,
                  std::function<boost::asio::awaitable<void>(ControlResponse)> send)
      : request(request), send_(std::move(send)) {}

  ControlRequest& request;
  boost::asio::awaitable<void> reply(ControlResponse response);
  bool replied() const { return replied_; }

 private:
  std::function<boost::asio::awaitable<void>(ControlResponse)> send_;
  bool replied_ = false;
};

using RouteHandler = std::function<boost::asio::awaitable<void>(ControlExchange&)>;

// The control API's HTTP server: exact routes by method and path, a 404 for
// everything else, a 500 when a handler fails unexpectedly, 414, 431 or 413
// for a request line, head or body over its limit. It accepts only local
// peers, and only as many at once as its limits allow: at the cap the
// connection that has waited longest for a request head is closed to admit
// the new one. A connection that is slow to send a head, or idle too long,
// is closed. It runs on one
// io_context (the control loop); its accept loop belongs to `acceptLoops`
// and its connections to `connections`.
class ControlServer : public std::enable_shared_from_this<ControlServer> {
 public:
  ControlServer(boost::asio::io_context& loop, std::shared_ptr<TaskSet> acceptLoops,
                std::shared_ptr<TaskSet> connections, ControlLimits limits = {});

  // Applies to connections accepted and requests read from now on (control loop).
  void setLimits(const ControlLimits& limits) { limits_ = limits; }

  void addRoute(std::string method, std::string path, RouteHandler handler);
  // Binds and listens; an empty host means every interface.
  Status listen(const std::string& host, std::uint16_t port);
  // Starts accepting (after listen).
  void start();
  // Closes the listener and every open control connection.
  void close();
  std::uint16_t port() const;

 private:
  struct Route {
    std::string method;
    std::string path;
    RouteHandler handler;
  };
  // A connection waiting for a request head: a new one, or one kept alive
  // between requests.
  struct WaitingForHead {
    boost::beast::tcp_stream* stream;
    std::list<WaitingForHead*>::iterator place{};
    bool queued = false;
    bool evicted = false;  // closed to make room for a new connection
  };

  static boost::asio::awaitable<void> serve(std::shared_ptr<ControlServer> self, tcp::socket socket,
                                            tcp::endpoint remote);
  // Whether a new connection gets a slot, making room when the server is full.
  bool admit();
  void startWaiting(WaitingForHead& waiting);
  void stopWaiting(WaitingForHead& waiting);
  const Route* findRoute(const std::string& method, const std::string& path) const;

  boost::asio::io_context& loop_;
  tcp::acceptor acceptor_;
  std::vector<Route> routes_;
  std::shared_ptr<TaskSet> acceptLoops_;
  std::shared_ptr<TaskSet> connections_;
  ControlLimits limits_;
  bool closed_ = false;
  // Connections waiting for a request head, the one waiting longest first.
  std::list<WaitingForHead*> waitingForHead_;
  // Connections closed to make room whose serving has not ended yet.
  std::size_t evicted_ = 0;
};

}  // namespace kiv::engine
