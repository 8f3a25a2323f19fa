#include "lib/utils/buffered_conn.h"

#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <array>

#include "lib/utils/awaitables.h"
#include "lib/utils/socket_io.h"

namespace kiv::engine {
namespace asio = boost::asio;

namespace {

// Reads land here first and only the bytes that came are kept: a handshake
// of a few bytes then costs a few bytes of heap, not a 4 KiB buffer per
// connection. Only ever read into synchronously, so connections of the same
// loop never share it across a wait.
constexpr std::size_t kScratchSize = 4096;
thread_local std::array<char, kScratchSize> scratch;

}  // namespace

std::string BufferedConn::Read(std::size_t n) {
  std::string taken = buffer_.substr(0, n);
  buffer_.erase(0, taken.size());
  return taken;
}

std::string BufferedConn::ReadAll() { return std::exchange(buffer_, {}); }

asio::awaitable<std::string> BufferedConn::fill(std::size_t limit) {
  // The wait is awaited here rather than in a coroutine of its own: every
  // handshake fills, and each frame is memory its loop must touch.
  bool waitFirst = std::exchange(answerExpected_, false);
  for (;;) {
    if (waitFirst) {
      if (timedOut()) co_return "i/o timeout";
      waiting_ = true;
      auto [waitError] = co_await conn_.async_wait(tcp::socket::wait_read, kAwaitDirect);
      waiting_ = false;
      if (timedOut()) co_return "i/o timeout";
      if (waitError) co_return waitError.message();
    }
    waitFirst = true;
    const IoResult read = readNow(limit);
    if (read.error == asio::error::eof) co_return "EOF";
    if (read.error != asio::error::would_block) {
      co_return read.error ? read.error.message() : std::string();
    }
  }
}

void BufferedConn::setDeadline(std::chrono::milliseconds limit) {
  deadline_.arm(conn_.get_executor(), Deadline::Clock::now() + limit);
}

bool BufferedConn::timedOut() const {
  // Armed until it passes; past due when the loop has not run it yet.
  return deadline_.over || (deadline_.armed() && Deadline::Clock::now() >= deadline_.expiry());
}

void BufferedConn::FillDeadline::passed() {
  over = true;
  boost::system::error_code ignored;
  if (conn_.waiting_) conn_.conn_.cancel(ignored);
}

bool BufferedConn::fillNow(std::size_t limit) {
  return readNow(limit).error != asio::error::would_block;
}

IoResult BufferedConn::readNow(std::size_t limit) {
  const asio::mutable_buffer into = asio::buffer(scratch.data(), std::min(limit, kScratchSize));
  const IoResult read = receiveNow(conn_, std::span(&into, 1));
  buffer_.append(scratch.data(), read.bytes);
  return read;
}

}  // namespace kiv::engine
