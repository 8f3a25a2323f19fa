#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstddef>
#include <span>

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

// Exactly `buffer.size()` bytes (fewer only with an error).
boost::asio::awaitable<IoResult> readExactly(tcp::socket& socket,
                                             boost::asio::mutable_buffer buffer,
                                             Expect expect = Expect::kMaybeHere);
// All of `bytes` (fewer only with an error).
boost::asio::awaitable<IoResult> writeAll(tcp::socket& socket, boost::asio::const_buffer bytes);

// Opens a non-blocking, close-on-exec, no-delay socket and connects it.
boost::asio::awaitable<boost::system::error_code> connectTo(tcp::socket& socket,
                                                            const tcp::endpoint& endpoint);

}  // namespace kiv::engine
