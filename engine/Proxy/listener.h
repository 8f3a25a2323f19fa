#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Proxy/front_end.h"
#include "lib/utils/result.h"
#include "lib/utils/task_set.h"

namespace kiv::engine::proxy {

// One listening proxy port. Lives on the control loop: it is started, closed
// and accepts there; each accepted connection is served on one of the
// engine's loops and belongs to the port's connection set, which outlives
// the listener.
class PortListener : public std::enable_shared_from_this<PortListener> {
 public:
  PortListener(int port, std::string user, std::string password,
               std::shared_ptr<TaskSet> connections);

  Status listen(const boost::asio::ip::tcp::endpoint& endpoint);
  void startAccepting();
  // Closes the listening socket; accepted connections go on.
  boost::system::error_code close();
  int port() const { return port_; }

 private:
  boost::asio::ip::tcp::acceptor acceptor_;
  int port_;
  // The account's credentials when the listener started, passed to every client.
  std::shared_ptr<const Credentials> credentials_;
  std::shared_ptr<TaskSet> connections_;
};

// The listener map key of a port listening on `address`: port x 100 for an
// address that contains "127.0.0.1", else port x 200.
std::int64_t listenerKey(const std::string& address, int port);
// Both keys a port may be registered under, as freeing closes both.
std::array<std::int64_t, 2> listenerKeys(int port);

// Starts serving a port on every interface unless its key is registered
// already (the existing listener then goes on serving). Must run on the
// control loop. Returns the listen error, so a port that can't be listened
// on is never reported bound.
Status HttpToSocks5(int port, const std::string& user, const std::string& password);

// Closes and unregisters both listener keys of a port (callers hold the
// session lock; this takes the listener lock).
void closePortListeners(int port);

}  // namespace kiv::engine::proxy
