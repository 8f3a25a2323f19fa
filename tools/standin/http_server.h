#pragma once

#include <memory>
#include <string>

#include <boost/asio/ssl/context.hpp>

#include "asio_common.h"

namespace kiv::standin {

class HttpRouter;
class IoPool;
class RequestLog;
class TaskSet;

// A small HTTP/1.1 server (optionally HTTPS) that hands each request to a router and
// writes each request it serves to the request log.
class HttpServer {
 public:
  // Binds at once; throws when the endpoint can't be used. `tls` may be null (plain HTTP).
  HttpServer(IoPool& pool, TaskSet& tasks, const tcp::endpoint& endpoint, std::string service,
             const HttpRouter& router, RequestLog& log, std::shared_ptr<asio::ssl::context> tls);

  tcp::endpoint localEndpoint() const { return acceptor_.local_endpoint(); }
  bool usesTls() const { return tls_ != nullptr; }
  void start();

 private:
  awaitable<void> acceptLoop();
  awaitable<void> serveConnection(tcp::socket socket);
  template <class Stream>
  awaitable<void> serveExchanges(Stream& stream, const std::string& remote);

  IoPool& pool_;
  TaskSet& tasks_;
  tcp::acceptor acceptor_;
  std::string service_;
  const HttpRouter& router_;
  RequestLog& log_;
  std::shared_ptr<asio::ssl::context> tls_;
};

// A server context for the certificate chain and key in the given PEM files.
std::shared_ptr<asio::ssl::context> makeTlsContext(const std::string& certificateFile,
                                                   const std::string& keyFile);

}  // namespace kiv::standin
