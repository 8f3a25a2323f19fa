#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstddef>
#include <span>
#include <tuple>
#include <type_traits>

#include "lib/utils/awaitables.h"

// Socket I/O with as few system calls as each kind allows. Sends are made at
// once (MSG_DONTWAIT) and wait for room only when the socket has none, so a
// send that completes at once costs one system call and no trip through the
// event loop. Reads of a known length are made the same way: a reply that
// has arrived costs one system call, where asio's read would hand even that
// to the event loop (and the loop would poll epoll once more before going
// on). readSome goes through asio's read, which tries first and then waits
// without re-registering the socket with epoll. Waits can be cancelled like
// any asio operation.
namespace kiv::engine {

using tcp = boost::asio::ip::tcp;

struct IoResult {
  boost::system::error_code error;  // asio::error::eof at the end of the stream
  std::size_t bytes = 0;
};

// What has arrived, at once: would_block when nothing has.
IoResult receiveNow(tcp::socket& socket, std::span<const boost::asio::mutable_buffer> buffers);
// What the socket takes at once: would_block when it takes nothing.
IoResult sendNow(tcp::socket& socket, std::span<const boost::asio::const_buffer> buffers);

// One read of what has arrived, waiting until something has (asio's read).
boost::asio::awaitable<IoResult> readSome(tcp::socket& socket, boost::asio::mutable_buffer buffer);
// Where the bytes a read asks for stand: maybe here already, or the answer
// to what was just sent, which the peer can't have sent yet (the read then
// waits before it tries, instead of finding the socket empty first).
enum class Expect { kMaybeHere, kAnswer };

// A whole read or write driven from its caller's coroutine, so that one
// the socket completes at once costs no coroutine frame of its own (every
// proxied connection's handshakes make a dozen):
//
//   ExactRead read(socket, buffer, Expect::kAnswer);
//   while (read.mustWait()) read.waited(co_await read.wait());
//   if (read.result().error) ...
template <class Buffer>
class WholeTransfer {
 public:
  WholeTransfer(tcp::socket& socket, Buffer whole, Expect expect = Expect::kMaybeHere)
      : socket_(socket), whole_(whole), waitFirst_(expect == Expect::kAnswer) {}
  // Moves what the socket has or takes now; true when the rest must be
  // waited for.
  bool mustWait();
  auto wait() { return socket_.async_wait(kWaitType, kAwaitDirect); }
  void waited(std::tuple<boost::system::error_code> outcome) {
    if (const auto ec = std::get<0>(outcome)) result_.error = ec;
  }
  // All of the buffer's bytes, fewer only with an error.
  const IoResult& result() const { return result_; }

 private:
  static constexpr auto kWaitType = std::is_same_v<Buffer, boost::asio::mutable_buffer>
                                        ? tcp::socket::wait_read
                                        : tcp::socket::wait_write;
  tcp::socket& socket_;
  Buffer whole_;
  bool waitFirst_;
  IoResult result_;
};

// Exactly `buffer.size()` bytes.
using ExactRead = WholeTransfer<boost::asio::mutable_buffer>;
// All of `bytes`.
using WholeWrite = WholeTransfer<boost::asio::const_buffer>;

// A whole write as a coroutine, where a frame does not matter (a plain
// request's exchange, a refusal).
boost::asio::awaitable<IoResult> writeAll(tcp::socket& socket, boost::asio::const_buffer bytes);

// Opens a non-blocking, close-on-exec, no-delay socket and connects it,
// driven from its caller's coroutine like the reads and writes above:
//
//   ConnectAttempt connect(socket, endpoint);
//   while (connect.mustWait()) connect.waited(co_await connect.wait());
class ConnectAttempt {
 public:
  ConnectAttempt(tcp::socket& socket, const tcp::endpoint& endpoint);
  bool mustWait() const { return inProgress_; }
  auto wait() { return socket_.async_wait(tcp::socket::wait_write, kAwaitDirect); }
  void waited(std::tuple<boost::system::error_code> outcome);
  const boost::system::error_code& result() const { return result_; }

 private:
  tcp::socket& socket_;
  boost::system::error_code result_;
  bool inProgress_ = false;
};

}  // namespace kiv::engine
