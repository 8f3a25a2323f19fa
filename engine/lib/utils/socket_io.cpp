/*
 * Moves bytes over sockets and opens connections, going to the event loop only when a call can't
 * finish at once. receiveNow and sendNow make a single non-blocking call over several buffers, and
 * WholeTransfer repeats them on what is left of one buffer. WholeTransfer and ConnectAttempt keep
 * their progress between calls, so the caller alternates mustWait, wait and waited until mustWait
 * returns false, and reads the result after that.
 */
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
  // Both values become the one error that mustWait takes as a reason to wait, not as a failure.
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

}  // namespace

IoResult receiveNow(tcp::socket& socket, std::span<const asio::mutable_buffer> buffers) {
  std::array<iovec, kMaxPieces> pieces;
  msghdr message{};
  message.msg_iov = pieces.data();
  message.msg_iovlen = toIovecs(buffers, pieces);
  for (;;) {
    const ssize_t n = ::recvmsg(socket.native_handle(), &message, MSG_DONTWAIT);
    if (n > 0) return {{}, static_cast<std::size_t>(n)};
    // The buffers must have room for at least one byte: a receive into none also returns 0 and
    // would read as the end of the stream.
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
    // Without MSG_NOSIGNAL, sending on a connection the peer has closed would raise SIGPIPE, which
    // by default ends the process.
    const ssize_t n = ::sendmsg(socket.native_handle(), &message, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n >= 0) return {{}, static_cast<std::size_t>(n)};
    if (errno != EINTR) return {errorOf(errno), 0};
  }
}

awaitable<IoResult> readSome(tcp::socket& socket, asio::mutable_buffer buffer) {
  auto [ec, n] = co_await socket.async_read_some(buffer, kAwaitDirect);
  co_return IoResult{ec, n};
}

namespace {

IoResult moveNow(tcp::socket& socket, const asio::mutable_buffer& rest) {
  return receiveNow(socket, std::span(&rest, 1));
}

IoResult moveNow(tcp::socket& socket, const asio::const_buffer& rest) {
  return sendNow(socket, std::span(&rest, 1));
}

}  // namespace

template <class Buffer>
bool WholeTransfer<Buffer>::mustWait() {
  if (std::exchange(waitFirst_, false)) return true;
  // With 10 bytes to move, a call that moves 4 makes the next start at offset 4, and a wait in
  // between keeps that count. An error stored by waited ends the loop before another call.
  while (!result_.error && result_.bytes < whole_.size()) {
    const IoResult moved = moveNow(socket_, whole_ + result_.bytes);
    result_.bytes += moved.bytes;
    if (moved.error == asio::error::would_block) return true;
    result_.error = moved.error;
  }
  return false;
}

// The member's body is in this source file, so both kinds are instantiated here for other sources
// to link against.
template class WholeTransfer<asio::mutable_buffer>;
template class WholeTransfer<asio::const_buffer>;

awaitable<IoResult> writeAll(tcp::socket& socket, asio::const_buffer bytes) {
  WholeWrite write(socket, bytes);
  while (write.mustWait()) write.waited(co_await write.wait());
  co_return write.result();
}

ConnectAttempt::ConnectAttempt(tcp::socket& socket, const tcp::endpoint& endpoint)
    : socket_(socket) {
  const int fd = ::socket(endpoint.protocol().family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          IPPROTO_TCP);
  if (fd < 0) {
    result_ = errorOf(errno);
    return;
  }
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  socket.assign(endpoint.protocol(), fd, result_);
  // A failed assign has not taken the descriptor, so it is closed here; after a successful one the
  // socket owns it, even if connect fails.
  if (result_) {
    ::close(fd);
    return;
  }
  if (::connect(fd, endpoint.data(), static_cast<socklen_t>(endpoint.size())) == 0) return;
  if (errno != EINPROGRESS) {
    result_ = errorOf(errno);
    return;
  }
  // A peer on this machine has usually taken the connection by the time
  // connect returns: one look saves handing a wait to the loop.
  pollfd state{fd, POLLOUT, 0};
  // An error flag beside POLLOUT also counts as in progress, so that waited fetches the cause.
  inProgress_ = !(::poll(&state, 1, 0) == 1 && state.revents == POLLOUT);
}

void ConnectAttempt::waited(std::tuple<boost::system::error_code> outcome) {
  inProgress_ = false;
  if ((result_ = std::get<0>(outcome))) return;
  int error = 0;
  socklen_t length = sizeof error;
  // Becoming writable says only that the connect has ended; SO_ERROR says how, with 0 for
  // connected.
  if (::getsockopt(socket_.native_handle(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
    result_ = errorOf(errno);
  } else if (error != 0) {
    result_ = errorOf(error);
  }
}

}  // namespace kiv::engine
