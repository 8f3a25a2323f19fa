#pragma once

#include "asio_common.h"
#include "socks_session.h"

namespace kiv::standin {

class IoPool;
class TaskSet;

// A listening SOCKS service (a gateway or a static-IP host). Its accept loop and every
// connection it accepts belong to the given task set.
class SocksServer {
 public:
  // Binds at once; throws when the endpoint can't be used.
  SocksServer(IoPool& pool, TaskSet& tasks, const tcp::endpoint& endpoint,
              SocksServicePolicy policy);

  tcp::endpoint localEndpoint() const { return acceptor_.local_endpoint(); }
  void start();

 private:
  awaitable<void> acceptLoop();

  IoPool& pool_;
  TaskSet& tasks_;
  tcp::acceptor acceptor_;
  SocksServicePolicy policy_;
};

// Opens a listening acceptor on the pool's first context.
tcp::acceptor openAcceptor(IoPool& pool, const tcp::endpoint& endpoint);

}  // namespace kiv::standin
