/*
 * Sends a last message and closes the connection without cutting that message off. After the write
 * it shuts down only its sending side, so the peer sees the end of the stream, and then drains
 * input under a time limit.
 */
#include "lib/utils/graceful_close.h"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <chrono>

#include "lib/utils/relay.h"
#include "lib/utils/socket_io.h"

namespace kiv::engine {
namespace asio = boost::asio;
using asio::awaitable;
using namespace asio::experimental::awaitable_operators;

namespace {

constexpr auto kLingerAfterAnswer = std::chrono::seconds(2);

// Reads and drops what the peer still sends until it closes.
awaitable<void> dropUntilClosed(tcp::socket& peer) {
  char sink[1024];
  for (;;) {
    const IoResult read = co_await readSome(peer, asio::buffer(sink));
    if (read.error) co_return;
  }
}

}  // namespace

awaitable<void> sendAndClose(tcp::socket& peer, std::string bytes) {
  // After a failed write there is no answer left to protect, so the socket is closed at once.
  if (!(co_await writeAll(peer, asio::buffer(bytes))).error) {
    boost::system::error_code ignored;
    peer.shutdown(tcp::socket::shutdown_send, ignored);
    asio::steady_timer linger(co_await asio::this_coro::executor, kLingerAfterAnswer);
    // Whichever finishes first cancels the other, so neither operation still uses the socket or
    // the timer when the close follows.
    co_await (dropUntilClosed(peer) || linger.async_wait(asio::use_awaitable));
  }
  CloseConn(peer);
}

}  // namespace kiv::engine
