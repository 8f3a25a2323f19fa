#include "Proxy/listener.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "Proxy/engine_state.h"
#include "Proxy/front_end.h"
#include "lib/utils/awaitables.h"
#include "lib/utils/host_port.h"
#include "lib/utils/log.h"
#include "lib/utils/peer_policy.h"
#include "lib/utils/runtime.h"
#include "lib/utils/sockets.h"

namespace kiv::engine::proxy {
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

PortListener::PortListener(int port, std::string user, std::string password)
    : acceptor_(Runtime::instance().control()),
      port_(port),
      user_(std::move(user)),
      password_(std::move(password)) {}

Status PortListener::listen(const tcp::endpoint& endpoint) {
  boost::system::error_code ec;
  acceptor_.open(endpoint.protocol(), ec);
  markCloseOnExec(acceptor_);
  if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    return Error{"listen tcp " + endpoint.address().to_string() + ":" +
                 std::to_string(endpoint.port()) + ": bind: " + ec.message()};
  }
  return {};
}

void PortListener::startAccepting() {
  asio::co_spawn(
      acceptor_.get_executor(), [self = shared_from_this()] { return self->acceptLoop(); },
      asio::detached);
}

boost::system::error_code PortListener::close() {
  closed_ = true;
  boost::system::error_code ec;
  acceptor_.close(ec);
  return ec;
}

asio::awaitable<void> PortListener::acceptLoop() {
  while (!closed_) {
    auto& loop = Runtime::instance().nextLoop();
    auto [ec, client] = co_await acceptor_.async_accept(loop, kAsTuple);
    if (ec) {
      if (closed_ || ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor)
        break;
      // Out of descriptors or a connection aborted before it was accepted:
      // pause briefly and keep the port serving.
      asio::steady_timer pause(acceptor_.get_executor(), std::chrono::milliseconds(50));
      co_await pause.async_wait(kAsTuple);
      continue;
    }
    boost::system::error_code peerError;
    const auto peer = client.remote_endpoint(peerError);
    if (peerError || !isLocalPeer(peer.address())) continue;  // the socket closes as it goes
    markCloseOnExec(client);
    asio::co_spawn(client.get_executor(),
                   handleHTTPProxy(std::move(client), port_, user_, password_), asio::detached);
  }
  boost::system::error_code ignored;
  acceptor_.close(ignored);
}

std::int64_t listenerKey(const std::string& address, int port) {
  const std::int64_t factor = address.find("127.0.0.1") != std::string::npos ? 100 : 200;
  return static_cast<std::int64_t>(port) * factor;
}

Status HttpToSocks5(const std::string& address, int port, const std::string& user,
                    const std::string& password) {
  EngineState& s = state();
  const std::int64_t key = listenerKey(address, port);
  std::lock_guard lock(s.listenerLock);
  if (s.listeners.count(key) != 0) return {};
  auto split = splitHostPort(address);
  if (!split) return Error{"listen tcp " + address + ": " + split.error()};
  boost::system::error_code ec;
  const auto ip = split.value().host.empty() ? asio::ip::address(asio::ip::address_v4::any())
                                             : asio::ip::make_address(split.value().host, ec);
  if (ec || port < 1 || port > 65535) return Error{"listen tcp " + address + ": invalid address"};
  auto listener = std::make_shared<PortListener>(port, user, password);
  if (Status listening = listener->listen(tcp::endpoint(ip, static_cast<std::uint16_t>(port)));
      !listening) {
    return listening;
  }
  s.listeners.emplace(key, listener);
  listener->startAccepting();
  return {};
}

void closePortListeners(int port) {
  EngineState& s = state();
  std::lock_guard lock(s.listenerLock);
  for (const std::int64_t key :
       {static_cast<std::int64_t>(port) * 100, static_cast<std::int64_t>(port) * 200}) {
    const auto it = s.listeners.find(key);
    if (it == s.listeners.end()) continue;
    it->second->close();
    s.listeners.erase(it);
  }
}

}  // namespace kiv::engine::proxy
