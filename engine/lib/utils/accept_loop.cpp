#include "lib/utils/accept_loop.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "lib/utils/awaitables.h"
#include "lib/utils/peer_policy.h"

namespace kiv::engine {
namespace asio = boost::asio;
using asio::awaitable;

namespace {

// Probe an idle peer every 30 s so that dead clients are noticed.
constexpr int kKeepAliveSeconds = 30;
// A burst of connections lets the loop's other work run after this many.
constexpr int kAcceptsBeforeYield = 64;
// Out of descriptors: wait a little before trying again, the port keeps serving.
constexpr auto kPauseAfterFailure = std::chrono::milliseconds(50);

void tuneListeningSocket(tcp::acceptor& acceptor) {
  boost::system::error_code ignored;
  acceptor.set_option(tcp::no_delay(true), ignored);
  acceptor.set_option(asio::socket_base::keep_alive(true), ignored);
  const int fd = acceptor.native_handle();
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepAliveSeconds, sizeof kKeepAliveSeconds);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepAliveSeconds, sizeof kKeepAliveSeconds);
}

tcp::endpoint endpointOf(const sockaddr_storage& peer, socklen_t length) {
  tcp::endpoint endpoint;
  std::memcpy(endpoint.data(), &peer, std::min<std::size_t>(length, sizeof peer));
  return endpoint;
}

bool isTransientAcceptError(int error) {
  return error == EINTR || error == ECONNABORTED || error == EPROTO || error == EPERM;
}

// An accepted descriptor on its way to the loop that serves it; closed if it
// never gets there (the engine ends first).
class AcceptedDescriptor {
 public:
  AcceptedDescriptor(int fd, DescriptorLease lease) : fd_(fd), lease_(std::move(lease)) {}
  AcceptedDescriptor(AcceptedDescriptor&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), lease_(std::move(other.lease_)) {}
  AcceptedDescriptor& operator=(AcceptedDescriptor&&) = delete;
  ~AcceptedDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int release() { return std::exchange(fd_, -1); }
  DescriptorLease takeLease() { return std::move(lease_); }

 private:
  int fd_;
  DescriptorLease lease_;
};

// Makes the socket and starts serving it, on the loop that will serve it, so
// that everything a connection keeps is allocated by that loop's thread (and
// the accepting loop only accepts).
void serveOn(asio::io_context& loop, AcceptedDescriptor accepted, const tcp::endpoint& remote,
             TaskSet& connections, const ConnectionHandler& serve) {
  tcp::socket socket(loop);
  boost::system::error_code assignError;
  const int fd = accepted.release();
  socket.assign(remote.protocol(), fd, assignError);
  if (assignError) {
    ::close(fd);
    return;
  }
  connections.spawn(loop.get_executor(), serve(std::move(socket), remote, accepted.takeLease()));
}

}  // namespace

boost::system::error_code listenOn(tcp::acceptor& acceptor, const tcp::endpoint& endpoint,
                                   bool tuneForRelay) {
  boost::system::error_code ec;
  // Opened close-on-exec and non-blocking at once, without further system calls.
  const int fd = ::socket(endpoint.protocol().family(), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK,
                          IPPROTO_TCP);
  if (fd < 0) {
    ec.assign(errno, asio::error::get_system_category());
  } else if (acceptor.assign(endpoint.protocol(), fd, ec); ec) {
    ::close(fd);
  }
  if (!ec && endpoint.address().is_v6() && endpoint.address().is_unspecified()) {
    acceptor.set_option(asio::ip::v6_only(false), ec);
  }
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec && tuneForRelay) tuneListeningSocket(acceptor);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  // The accept loop calls accept4 itself, which must never block the loop.
  if (!ec) acceptor.non_blocking(true, ec);
  if (ec) {
    boost::system::error_code ignored;
    acceptor.close(ignored);
  }
  return ec;
}

awaitable<void> acceptLoop(tcp::acceptor& acceptor, std::function<asio::io_context&()> pickLoop,
                           TaskSet& connections, ConnectionHandler serve, Admission admission) {
  // Shared with the connections on their way to their loops, which may
  // outlive this loop (the listener closed meanwhile).
  const auto handler = std::make_shared<const ConnectionHandler>(std::move(serve));
  int acceptedSinceYield = 0;
  for (;;) {
    if (!acceptor.is_open()) co_return;
    // accept4 hands over a socket that is already non-blocking and
    // close-on-exec, and the peer's address, without further system calls.
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int fd = ::accept4(acceptor.native_handle(), reinterpret_cast<sockaddr*>(&peer), &length,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      if (error == EAGAIN || error == EWOULDBLOCK) {
        acceptedSinceYield = 0;
        auto [waitError] = co_await acceptor.async_wait(tcp::acceptor::wait_read, kAwaitDirect);
        if (waitError == asio::error::operation_aborted || !acceptor.is_open()) co_return;
        continue;
      }
      if (isTransientAcceptError(error)) continue;
      if (error == EBADF || error == EINVAL || error == ENOTSOCK) co_return;
      asio::steady_timer pause(co_await asio::this_coro::executor, kPauseAfterFailure);
      co_await pause.async_wait(kAsTuple);
      continue;
    }
    const tcp::endpoint remote = endpointOf(peer, length);
    // Over the budget, the connection is closed as if it could not have
    // been accepted; the peer learns at once.
    DescriptorLease lease;
    if (!isLocalPeer(remote.address()) || (admission.fromBudget && !lease.add(1)) ||
        (admission.admit && !admission.admit())) {
      ::close(fd);
      continue;
    }
    auto& loop = pickLoop();
    AcceptedDescriptor accepted(fd, std::move(lease));
    if (loop.get_executor().running_in_this_thread()) {
      serveOn(loop, std::move(accepted), remote, connections, *handler);
    } else {
      asio::post(loop, [&loop, accepted = std::move(accepted), remote,
                        connections = connections.shared_from_this(), handler]() mutable {
        serveOn(loop, std::move(accepted), remote, *connections, *handler);
      });
    }
    if (++acceptedSinceYield >= kAcceptsBeforeYield) {
      acceptedSinceYield = 0;
      co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
    }
  }
}

}  // namespace kiv::engine
