#include "socks_server.h"

#include <chrono>

#include "io_pool.h"
#include "task_set.h"

namespace kiv::standin {

tcp::acceptor openAcceptor(IoPool& pool, const tcp::endpoint& endpoint) {
  tcp::acceptor acceptor(pool.first());
  acceptor.open(endpoint.protocol());
  acceptor.set_option(asio::socket_base::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen(asio::socket_base::max_listen_connections);
  return acceptor;
}

SocksServer::SocksServer(IoPool& pool, TaskSet& tasks, const tcp::endpoint& endpoint,
                         SocksServicePolicy policy)
    : pool_(pool),
      tasks_(tasks),
      acceptor_(openAcceptor(pool, endpoint)),
      policy_(std::move(policy)) {}

void SocksServer::start() { tasks_.spawn(acceptor_.get_executor(), acceptLoop()); }

awaitable<void> SocksServer::acceptLoop() {
  for (;;) {
    // Each connection goes to the next context of the pool and stays on its thread.
    auto [error, socket] = co_await acceptor_.async_accept(
        asio::any_io_executor(pool_.next().get_executor()), use_nothrow);
    if (error == asio::error::operation_aborted) co_return;
    if (error) {
      // Out of descriptors, for instance: wait a moment rather than spin.
      co_await timeout(std::chrono::milliseconds(50));
      continue;
    }
    const auto executor = socket.get_executor();
    tasks_.spawn(executor, serveSocksConnection(std::move(socket), policy_));
  }
}

}  // namespace kiv::standin
