/*
 * Opens, runs and closes the listening sockets of the proxy ports. HttpToSocks5 makes a new
 * listener listen, registers it and only then starts its accept loop, which hands accepted clients
 * to handleHTTPProxy; closePortListeners closes and unregisters. Both change the shared registry
 * under the listener lock. A listener has to be owned by a shared_ptr, because startAccepting uses
 * shared_from_this to keep it alive for the loop and its callbacks.
 */
#include "Proxy/listener.h"

#include "Proxy/engine_state.h"
#include "Proxy/front_end.h"
#include "lib/utils/accept_loop.h"
#include "lib/utils/runtime.h"

namespace kiv::engine::proxy {
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// The binding routes listen on every interface.
constexpr char kEveryInterface[] = "0.0.0.0";

}  // namespace

PortListener::PortListener(int port, std::string user, std::string password,
                           std::shared_ptr<TaskSet> connections)
    : acceptor_(Runtime::instance().control()),
      port_(port),
      credentials_(
          std::make_shared<const Credentials>(Credentials{std::move(user), std::move(password)})),
      connections_(std::move(connections)) {}

Status PortListener::listen(const tcp::endpoint& endpoint) {
  const std::string address =
      endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
  // Over the engine's budget the listener is refused as the system would.
  if (!descriptor_.add(1)) {
    return Error{"listen tcp " + address +
                 ": socket: " + std::make_error_code(std::errc::too_many_files_open).message()};
  }
  if (const auto ec = listenOn(acceptor_, endpoint, /*tuneForRelay=*/true)) {
    return Error{"listen tcp " + address + ": bind: " + ec.message()};
  }
  return {};
}

void PortListener::startAccepting() {
  // A connection is accepted on the control loop, where the engine's limits
  // are kept, and served on the loop picked for it.
  auto pickLoop = [self = shared_from_this()]() -> asio::io_context& {
    // Atomic because the control loop stores it and the serving loop loads it; no other data is
    // published through it, so relaxed order is enough.
    self->handshakeLimit_.store(state().limits.proxyHandshake, std::memory_order_relaxed);
    return Runtime::instance().connectionLoop();
  };
  auto serve = [self = shared_from_this()](tcp::socket client, tcp::endpoint,
                                           DescriptorLease descriptor) {
    // The handler shares ownership of the credentials but gets only a reference to the connection
    // set, which therefore has to outlive the connection.
    return handleHTTPProxy(
        std::move(client), std::move(descriptor), self->port_, self->credentials_,
        self->handshakeLimit_.load(std::memory_order_relaxed), *self->connections_);
  };
  // The accept loop keeps the listener alive until the listener is closed.
  auto accepting = [](std::shared_ptr<PortListener> self, auto pick,
                      ConnectionHandler handler) -> asio::awaitable<void> {
    // The listener and both callbacks are parameters, not captures: parameters live in the
    // coroutine's frame, while the lambda object is gone once startAccepting returns.
    co_await acceptLoop(self->acceptor_, std::move(pick), *self->connections_, std::move(handler),
                        Admission{.fromBudget = true, .admit = {}});
  };
  state().tasks.acceptLoops()->spawn(acceptor_.get_executor(),
                                     accepting(shared_from_this(), pickLoop, serve));
}

boost::system::error_code PortListener::close() {
  boost::system::error_code ec;
  acceptor_.close(ec);
  return ec;
}

Status HttpToSocks5(int port, const std::string& user, const std::string& password) {
  EngineState& s = state();
  const ListenerAddress key{port, kEveryInterface};
  std::lock_guard lock(s.listenerLock);
  // The running listener keeps its old credentials; the ones passed now are ignored.
  if (s.listeners.count(key) != 0) return {};
  // Checked before the cast to 16 bits below, which would turn 65536 into 0, and port 0 lets the
  // system pick any free port.
  if (port < 1 || port > 65535) {
    return Error{"listen tcp " + std::string(kEveryInterface) + ":" + std::to_string(port) +
                 ": invalid port"};
  }
  auto listener =
      std::make_shared<PortListener>(port, user, password, s.tasks.portConnections(port));
  const tcp::endpoint endpoint(asio::ip::address_v4::any(), static_cast<std::uint16_t>(port));
  // A failed listener is not registered, so a later call can try the port again.
  if (Status listening = listener->listen(endpoint); !listening) return listening;
  s.listeners.emplace(key, listener);
  listener->startAccepting();
  return {};
}

void closePortListeners(int port) {
  EngineState& s = state();
  std::lock_guard lock(s.listenerLock);
  auto it = s.listeners.lower_bound(ListenerAddress{port, {}});
  while (it != s.listeners.end() && it->first.port == port) {
    it->second->close();
    // This drops only the registry's reference; the accept loop holds its own until it ends, which
    // is why the socket is closed first.
    it = s.listeners.erase(it);
  }
}

}  // namespace kiv::engine::proxy
