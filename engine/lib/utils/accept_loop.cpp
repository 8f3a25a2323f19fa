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

#include "lib/utils/awaitables.h"
#include "lib/utils/peer_policy.h"
#include "lib/utils/sockets.h"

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

}  // namespace

boost::system::error_code listenOn(tcp::acceptor& acceptor, const tcp::endpoint& endpoint,
                                   bool tuneForRelay) {
  boost::system::error_code ec;
  acceptor.open(endpoint.protocol(), ec);
  markCloseOnExec(acceptor);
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
                           TaskSet& connections, ConnectionHandler serve,
                           std::function<bool()> admit) {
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
        auto [waitError] = co_await acceptor.async_wait(tcp::acceptor::wait_read, kAsTuple);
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
    if (!isLocalPeer(remote.address()) || (admit && !admit())) {
      ::close(fd);
      continue;
    }
    auto& loop = pickLoop();
    tcp::socket socket(loop);
    boost::system::error_code assignError;
    socket.assign(remote.protocol(), fd, assignError);
    if (assignError) {
      ::close(fd);
      continue;
    }
    connections.spawn(loop.get_executor(), serve(std::move(socket), remote));
    if (++acceptedSinceYield >= kAcceptsBeforeYield) {
      acceptedSinceYield = 0;
      co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
    }
  }
}

}  // namespace kiv::engine
