#include "lib/utils/socket_io.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "lib/utils/awaitables.h"

namespace kiv::engine {
namespace asio = boost::asio;
using asio::awaitable;

namespace {

// Beyond this many pieces a call moves what the first ones hold.
constexpr std::size_t kMaxPieces = 64;

boost::system::error_code errorOf(int error) {
  if (error == EAGAIN || error == EWOULDBLOCK) return asio::error::would_block;
  return {error, asio::error::get_system_category()};
}

template <class Buffers>
std::size_t toIovecs(const Buffers& buffers, std::array<iovec, kMaxPieces>& out) {
  std::size_t count = 0;
  for (const auto& piece : buffers) {
    if (count == kMaxPieces) break;
    out[count++] = {const_cast<void*>(static_cast<const void*>(piece.data())), piece.size()};
  }
  return count;
}

// The wait is awaited in its caller's frame: a connection's handshake waits
// several times, and a coroutine of its own for each wait is memory to touch.
auto waitFor(tcp::socket& socket, tcp::socket::wait_type type) {
  return socket.async_wait(type, kAwaitDirect);
}

}  // namespace

IoResult receiveNow(tcp::socket& socket, std::span<const asio::mutable_buffer> buffers) {
  std::array<iovec, kMaxPieces> pieces;
  msghdr message{};
  message.msg_iov = pieces.data();
  message.msg_iovlen = toIovecs(buffers, pieces);
  for (;;) {
    const ssize_t n = ::recvmsg(socket.native_handle(), &message, MSG_DONTWAIT);
    if (n > 0) return {{}, static_cast<std::size_t>(n)};
    if (n == 0) return {asio::error::eof, 0};
    if (errno != EINTR) return {errorOf(errno), 0};
  }
}

IoResult sendNow(tcp::socket& socket, std::span<const asio::const_buffer> buffers) {
  std::array<iovec, kMaxPieces> pieces;
  msghdr message{};
  message.msg_iov = pieces.data();
  message.msg_iovlen = toIovecs(buffers, pieces);
  for (;;) {
    const ssize_t n = ::sendmsg(socket.native_handle(), &message, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n >= 0) return {{}, static_cast<std::size_t>(n)};
    if (errno != EINTR) return {errorOf(errno), 0};
  }
}

awaitable<IoResult> readSome(tcp::socket& socket, asio::mutable_buffer buffer) {
  auto [ec, n] = co_await socket.async_read_some(buffer, kAwaitDirect);
  co_return IoResult{ec, n};
}

awaitable<IoResult> readExactly(tcp::socket& socket, asio::mutable_buffer buffer, Expect expect) {
  if (expect == Expect::kAnswer) {
    if (const auto [ec] = co_await waitFor(socket, tcp::socket::wait_read); ec)
      co_return IoResult{ec, 0};
  }
  std::size_t done = 0;
  while (done < buffer.size()) {
    const asio::mutable_buffer rest = buffer + done;
    const IoResult result = receiveNow(socket, std::span(&rest, 1));
    done += result.bytes;
    if (!result.error) continue;
    if (result.error != asio::error::would_block) co_return IoResult{result.error, done};
    if (const auto [ec] = co_await waitFor(socket, tcp::socket::wait_read); ec)
      co_return IoResult{ec, done};
  }
  co_return IoResult{{}, done};
}

awaitable<IoResult> writeAll(tcp::socket& socket, asio::const_buffer bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const asio::const_buffer rest = bytes + done;
    const IoResult result = sendNow(socket, std::span(&rest, 1));
    done += result.bytes;
    if (!result.error) continue;
    if (result.error != asio::error::would_block) co_return IoResult{result.error, done};
    if (const auto [ec] = co_await waitFor(socket, tcp::socket::wait_write); ec)
      co_return IoResult{ec, done};
  }
  co_return IoResult{{}, done};
}

awaitable<boost::system::error_code> connectTo(tcp::socket& socket, const tcp::endpoint& endpoint) {
  const int fd = ::socket(endpoint.protocol().family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          IPPROTO_TCP);
  if (fd < 0) co_return errorOf(errno);
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  boost::system::error_code ec;
  socket.assign(endpoint.protocol(), fd, ec);
  if (ec) {
    ::close(fd);
    co_return ec;
  }
  if (::connect(fd, endpoint.data(), static_cast<socklen_t>(endpoint.size())) == 0) co_return ec;
  if (errno != EINPROGRESS) co_return errorOf(errno);
  // A peer on this machine has usually taken the connection by the time
  // connect returns: one look saves handing a wait to the loop.
  pollfd state{fd, POLLOUT, 0};
  if (::poll(&state, 1, 0) == 1 && state.revents == POLLOUT) co_return ec;
  if (const auto [waitError] = co_await waitFor(socket, tcp::socket::wait_write); waitError)
    co_return waitError;
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) co_return errorOf(errno);
  co_return error == 0 ? boost::system::error_code() : errorOf(error);
}

}  // namespace kiv::engine
