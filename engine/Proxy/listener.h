#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "Proxy/front_end.h"
#include "lib/utils/descriptor_budget.h"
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
  // The listening socket's place in the engine's descriptor budget.
  DescriptorLease descriptor_;
  // The engine's handshake limit as it stood when the latest connection was
  // accepted: read there, on the control loop, and taken by the loop that
  // serves the connection.
  std::atomic<std::chrono::milliseconds> handshakeLimit_{};
};

// Starts serving a port on every interface unless a listener is registered
// for that address and port already (it then goes on serving). Must run on the
// control loop. Returns the listen error, so a port that can't be listened
// on is never reported bound.
Status HttpToSocks5(int port, const std::string& user, const std::string& password);

// Closes and unregisters the port's own listeners, and no other port's
// (callers hold the session lock; this takes the listener lock).
void closePortListeners(int port);

}  // namespace kiv::engine::proxy
