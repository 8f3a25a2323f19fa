#include "lib/utils/relay.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "lib/utils/awaitables.h"
#include "lib/utils/leakybuf.h"

namespace kiv::engine {
namespace asio = boost::asio;
using asio::awaitable;
using namespace asio::experimental::awaitable_operators;

namespace {

// A busy stream reads into up to this many pooled buffers at once.
constexpr std::size_t kMaxBuffersPerRead = 64;
// A busy direction yields to other connections of its loop after this many chunks.
constexpr int kChunksBeforeYield = 16;
// The kernel pipe a bulk stretch moves bytes through without copying them.
constexpr int kPipeBytes = 256 * 1024;

struct RelayState {
  RelayState(tcp::socket& a, tcp::socket& b, asio::any_io_executor executor)
      : a(a), b(b), watchdog(executor) {}
  tcp::socket& a;
  tcp::socket& b;
  asio::steady_timer watchdog;
  std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
  int directionsEnded = 0;
  bool aborted = false;
  std::string error;

  void abort(const std::string& why) {
    if (!aborted) {
      aborted = true;
      if (error.empty()) error = why;
    }
    boost::system::error_code ignored;
    a.close(ignored);
    b.close(ignored);
    watchdog.cancel();
  }
};

// Pooled buffers for the reads of one busy stretch, returned to the pool when
// the stream goes idle (so an idle connection holds no buffer).
class ChunkSet {
 public:
  explicit ChunkSet(std::size_t count) : count_(count) {
    for (std::size_t i = 0; i < count; ++i) buffers_[i] = LeakyBuf::shared().Get();
  }
  ~ChunkSet() {
    for (std::size_t i = 0; i < count_; ++i) LeakyBuf::shared().Put(std::move(buffers_[i]));
  }
  ChunkSet(const ChunkSet&) = delete;
  ChunkSet& operator=(const ChunkSet&) = delete;

  std::size_t count() const { return count_; }
  std::size_t capacity() const { return count_ * LeakyBuf::kBufferSize; }
  // The buffers to read into.
  std::span<const asio::mutable_buffer> readable() {
    for (std::size_t i = 0; i < count_; ++i)
      views_[i] = asio::buffer(buffers_[i].get(), LeakyBuf::kBufferSize);
    return {views_.data(), count_};
  }
  // The buffers holding the first n bytes read.
  std::span<const asio::const_buffer> filled(std::size_t n) {
    std::size_t used = 0;
    for (; used < count_ && n > 0; ++used) {
      const std::size_t take = std::min(n, LeakyBuf::kBufferSize);
      filled_[used] = asio::const_buffer(buffers_[used].get(), take);
      n -= take;
    }
    return {filled_.data(), used};
  }

 private:
  std::array<std::unique_ptr<char[]>, kMaxBuffersPerRead> buffers_;
  std::array<asio::mutable_buffer, kMaxBuffersPerRead> views_{};
  std::array<asio::const_buffer, kMaxBuffersPerRead> filled_{};
  std::size_t count_ = 0;
};

// A kernel pipe held for one bulk stretch of one direction, so that bytes move
// from socket to socket with splice(2) instead of through user memory. It is
// closed when the stretch ends: an idle connection holds no pipe.
class SplicePipe {
 public:
  SplicePipe() {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
    readEnd_ = fds[0];
    writeEnd_ = fds[1];
    ::fcntl(writeEnd_, F_SETPIPE_SZ, kPipeBytes);  // best effort; the default size works too
  }
  ~SplicePipe() {
    if (readEnd_ >= 0) ::close(readEnd_);
    if (writeEnd_ >= 0) ::close(writeEnd_);
  }
  SplicePipe(const SplicePipe&) = delete;
  SplicePipe& operator=(const SplicePipe&) = delete;

  bool valid() const { return readEnd_ >= 0; }
  int readEnd() const { return readEnd_; }
  int writeEnd() const { return writeEnd_; }

 private:
  int readEnd_ = -1;
  int writeEnd_ = -1;
};

boost::system::error_code lastSystemError() {
  return {errno, boost::asio::error::get_system_category()};
}

enum class StretchEnd { kIdle, kEndOfStream, kFailed };

// Moves bytes from `from` to `to` through a pipe while `from` has bytes ready.
// Ends at the first moment `from` has nothing to read (with the pipe drained),
// at the end of its stream, or on an error (the relay is then aborted).
awaitable<StretchEnd> spliceStretch(RelayState& relay, SplicePipe& pipe, tcp::socket& from,
                                    tcp::socket& to, bool towardsB, std::uint64_t& total,
                                    const RelayOptions& options) {
  int chunksSinceYield = 0;
  for (;;) {
    if (relay.aborted) co_return StretchEnd::kFailed;
    const ssize_t filled = ::splice(from.native_handle(), nullptr, pipe.writeEnd(), nullptr,
                                    kPipeBytes, SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
    if (filled == 0) co_return StretchEnd::kEndOfStream;
    if (filled < 0) {
      if (errno == EAGAIN || errno == EINTR) co_return StretchEnd::kIdle;
      relay.abort(lastSystemError().message());
      co_return StretchEnd::kFailed;
    }
    relay.lastActivity = std::chrono::steady_clock::now();
    const auto n = static_cast<std::size_t>(filled);
    total += n;
    if (options.counting) {
      towardsB ? options.counting(0, n) : options.counting(n, 0);
    }
    // Drain the pipe completely before filling it again, so that a full pipe
    // never hides an empty socket.
    std::size_t inPipe = n;
    while (inPipe > 0) {
      const ssize_t sent = ::splice(pipe.readEnd(), nullptr, to.native_handle(), nullptr, inPipe,
                                    SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
      if (sent > 0) {
        inPipe -= static_cast<std::size_t>(sent);
        continue;
      }
      if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
        auto [waitError] = co_await to.async_wait(tcp::socket::wait_write, kAsTuple);
        if (relay.aborted) co_return StretchEnd::kFailed;
        if (waitError) {
          relay.abort(waitError.message());
          co_return StretchEnd::kFailed;
        }
        continue;
      }
      relay.abort(sent < 0 ? lastSystemError().message() : "connection closed while sending");
      co_return StretchEnd::kFailed;
    }
    if (++chunksSinceYield >= kChunksBeforeYield) {
      chunksSinceYield = 0;
      co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
    }
  }
}

awaitable<boost::system::error_code> writeAll(tcp::socket& to,
                                              std::span<const asio::const_buffer> buffers) {
  // Try a direct write first: a socket that can take the bytes needs no trip
  // through the event loop.
  boost::system::error_code ec;
  const std::size_t total = asio::buffer_size(buffers);
  const std::size_t written = to.write_some(buffers, ec);
  if (!ec && written == total) co_return ec;
  if (ec && ec != asio::error::would_block) co_return ec;
  std::vector<asio::const_buffer> remaining;
  std::size_t skip = ec ? 0 : written;
  for (const auto& piece : buffers) {
    if (skip >= piece.size()) {
      skip -= piece.size();
      continue;
    }
    remaining.push_back(piece + skip);
    skip = 0;
  }
  auto [error, n] = co_await asio::async_write(to, remaining, kAsTuple);
  (void)n;
  co_return error;
}

// Ends the direction with the other side's send direction shut down, then
// waits as the idle watchdog until the other direction has ended too.
awaitable<void> endAfterHalfClose(RelayState& relay, tcp::socket& to,
                                  std::chrono::milliseconds idleLimit) {
  boost::system::error_code ignored;
  to.shutdown(tcp::socket::shutdown_send, ignored);
  ++relay.directionsEnded;
  if (relay.directionsEnded == 2) {
    relay.watchdog.cancel();
    co_return;
  }
  while (relay.directionsEnded < 2 && !relay.aborted) {
    relay.watchdog.expires_at(relay.lastActivity + idleLimit);
    co_await relay.watchdog.async_wait(kAsTuple);
    if (relay.directionsEnded >= 2 || relay.aborted) break;
    if (std::chrono::steady_clock::now() - relay.lastActivity >= idleLimit) {
      relay.abort("idle after half-close");
      break;
    }
  }
}

awaitable<void> ioCopyV2(RelayState& relay, tcp::socket& from, tcp::socket& to, bool towardsB,
                         std::uint64_t& total, const RelayOptions& options) {
  std::size_t buffersPerRead = 1;
  int chunksSinceYield = 0;
  // On the heap, and only while busy: the set's buffer lists would otherwise
  // sit in every idle connection's coroutine frame.
  std::unique_ptr<ChunkSet> chunks;
  for (;;) {
    if (relay.aborted) co_return;
    if (!chunks) chunks = std::make_unique<ChunkSet>(buffersPerRead);
    boost::system::error_code ec;
    const std::size_t n = from.read_some(chunks->readable(), ec);
    if (ec == asio::error::would_block) {
      // Nothing to read: give the buffers back and wait without holding any.
      chunks.reset();
      chunksSinceYield = 0;
      auto [waitError] = co_await from.async_wait(tcp::socket::wait_read, kAsTuple);
      if (waitError) {
        if (!relay.aborted) relay.abort(waitError.message());
        co_return;
      }
      continue;
    }
    if (ec == asio::error::eof) break;
    if (ec) {
      relay.abort(ec.message());
      co_return;
    }
    relay.lastActivity = std::chrono::steady_clock::now();
    total += n;
    if (options.counting) {
      towardsB ? options.counting(0, n) : options.counting(n, 0);
    }
    const auto writeError = co_await writeAll(to, chunks->filled(n));
    if (writeError) {
      relay.abort(writeError.message());
      co_return;
    }
    // Read more at once while the stream keeps filling every buffer; a stream
    // that fills the largest read is a bulk transfer and goes on by splice.
    const std::size_t capacity = chunks->capacity();
    if (n == capacity && buffersPerRead == kMaxBuffersPerRead) {
      chunks.reset();
      SplicePipe pipe;
      if (pipe.valid()) {
        const StretchEnd end =
            co_await spliceStretch(relay, pipe, from, to, towardsB, total, options);
        if (end == StretchEnd::kFailed) co_return;
        if (end == StretchEnd::kEndOfStream) break;
        buffersPerRead = 1;  // idle now: the next stretch starts small again
        continue;
      }
    } else if (n == capacity && buffersPerRead < kMaxBuffersPerRead) {
      buffersPerRead *= 2;
      chunks.reset();
    } else if (n < capacity / 4 && buffersPerRead > 1) {
      buffersPerRead /= 2;
      chunks.reset();
    }
    if (++chunksSinceYield >= kChunksBeforeYield) {
      // A busy direction lets the other connections of its loop run.
      chunksSinceYield = 0;
      co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
    }
  }
  chunks.reset();
  co_await endAfterHalfClose(relay, to, options.halfCloseIdle);
}

}  // namespace

void CloseConn(tcp::socket& connection) {
  boost::system::error_code ignored;
  connection.close(ignored);
}

awaitable<RelayOutcome> ioBindV2(tcp::socket& a, tcp::socket& b, RelayOptions options) {
  RelayState relay(a, b, co_await asio::this_coro::executor);
  RelayOutcome outcome;
  boost::system::error_code ec;
  a.non_blocking(true, ec);
  if (!ec) b.non_blocking(true, ec);
  if (!ec && !options.initialAToB.empty()) {
    const asio::const_buffer initial = asio::buffer(options.initialAToB);
    ec = co_await writeAll(b, std::span<const asio::const_buffer>(&initial, 1));
    if (!ec) {
      outcome.bytesAToB += options.initialAToB.size();
      if (options.counting) options.counting(0, options.initialAToB.size());
    }
  }
  // The early bytes' buffer was the handshake's read buffer (4 KiB): an idle
  // connection must not keep it for its whole life.
  std::string().swap(options.initialAToB);
  if (ec) {
    outcome.error = ec.message();
    CloseConn(a);
    CloseConn(b);
    co_return outcome;
  }
  co_await (ioCopyV2(relay, b, a, false, outcome.bytesBToA, options) &&
            ioCopyV2(relay, a, b, true, outcome.bytesAToB, options));
  outcome.error = relay.error;
  CloseConn(a);
  CloseConn(b);
  co_return outcome;
}

}  // namespace kiv::engine
