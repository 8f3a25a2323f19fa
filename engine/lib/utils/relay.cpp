#include "lib/utils/relay.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <fcntl.h>
#include <sys/socket.h>

#include <cerrno>
#include <vector>

#include "lib/utils/awaitables.h"
#include "lib/utils/relay_buffers.h"
#include "lib/utils/socket_io.h"
#include "lib/utils/wait_first.h"

namespace kiv::engine {
namespace asio = boost::asio;
using asio::awaitable;

namespace {

// A busy direction lets the other connections of its loop run after this
// many chunks.
constexpr int kChunksBeforeYield = 16;

std::string lastSystemErrorText() {
  return boost::system::error_code(errno, asio::error::get_system_category()).message();
}

// One direction of the relay. Everything it holds beyond its few fields
// (read buffers, a pipe, bytes the destination could not take yet) exists
// only while it is busy.
struct Flow {
  Flow(tcp::socket& from, tcp::socket& to, bool towardsB, std::uint64_t& total)
      : from(from), to(to), towardsB(towardsB), total(total) {}
  tcp::socket& from;
  tcp::socket& to;
  bool towardsB;
  std::uint64_t& total;
  std::size_t buffersPerRead = 1;
  bool ended = false;                // the source ended and the end was passed on
  std::string pending;               // read, not yet taken by the destination
  std::unique_ptr<SplicePipe> pipe;  // a bulk stretch in progress
  std::size_t inPipe = 0;
};

// What a flow needs before it can go on.
enum class Next { kReadable, kWritable, kEnded, kYield, kFailed };

struct RelayState {
  RelayState(tcp::socket& a, tcp::socket& b, const RelayOptions& options)
      : a(a), b(b), options(options) {}
  tcp::socket& a;
  tcp::socket& b;
  const RelayOptions& options;
  std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
  std::string error;

  Next fail(std::string why) {
    if (error.empty()) error = std::move(why);
    return Next::kFailed;
  }
  void moved(Flow& flow, std::size_t n) {
    lastActivity = std::chrono::steady_clock::now();
    flow.total += n;
    if (options.counting) flow.towardsB ? options.counting(0, n) : options.counting(n, 0);
  }
};

// Writes what the destination takes now; the rest waits in `pending`.
Next writeOrKeep(RelayState& relay, Flow& flow, std::span<const asio::const_buffer> bytes) {
  const std::size_t total = asio::buffer_size(bytes);
  const auto [ec, written] = sendNow(flow.to, bytes);
  if (ec && ec != asio::error::would_block) return relay.fail(ec.message());
  if (!ec && written == total) return Next::kReadable;
  std::size_t skip = ec ? 0 : written;
  for (const auto& piece : bytes) {
    if (skip >= piece.size()) {
      skip -= piece.size();
      continue;
    }
    flow.pending.append(static_cast<const char*>(piece.data()) + skip, piece.size() - skip);
    skip = 0;
  }
  return Next::kWritable;
}

// Hands the destination what it could not take before.
Next flushPending(RelayState& relay, Flow& flow) {
  const asio::const_buffer pending = asio::buffer(flow.pending);
  const auto [ec, written] = sendNow(flow.to, std::span(&pending, 1));
  if (ec && ec != asio::error::would_block) return relay.fail(ec.message());
  flow.pending.erase(0, ec ? 0 : written);
  if (!flow.pending.empty()) return Next::kWritable;
  std::string().swap(flow.pending);
  return Next::kReadable;
}

// Drains the pipe into the destination.
Next drainPipe(RelayState& relay, Flow& flow) {
  while (flow.inPipe > 0) {
    const ssize_t sent = ::splice(flow.pipe->readEnd(), nullptr, flow.to.native_handle(), nullptr,
                                  flow.inPipe, SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
    if (sent > 0) {
      flow.inPipe -= static_cast<std::size_t>(sent);
    } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
      return Next::kWritable;
    } else {
      return relay.fail(sent < 0 ? lastSystemErrorText() : "connection closed while sending");
    }
  }
  return Next::kReadable;
}

Next endOfStream(Flow& flow) {
  boost::system::error_code ignored;
  flow.to.shutdown(tcp::socket::shutdown_send, ignored);
  flow.ended = true;
  flow.pipe.reset();
  return Next::kEnded;
}

// A bulk stretch: socket to pipe to socket, without copying through user
// memory, until the source has nothing more to read.
Next spliceStretch(RelayState& relay, Flow& flow) {
  for (int chunks = 0; chunks < kChunksBeforeYield; ++chunks) {
    if (Next drained = drainPipe(relay, flow); drained != Next::kReadable) return drained;
    const ssize_t filled = ::splice(flow.from.native_handle(), nullptr, flow.pipe->writeEnd(),
                                    nullptr, kPipeBytes, SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
    if (filled == 0) return endOfStream(flow);
    if (filled < 0) {
      if (errno != EAGAIN && errno != EINTR) return relay.fail(lastSystemErrorText());
      // Idle again: the next stretch starts small, and the pipe goes.
      flow.pipe.reset();
      flow.buffersPerRead = 1;
      return Next::kReadable;
    }
    relay.moved(flow, static_cast<std::size_t>(filled));
    flow.inPipe = static_cast<std::size_t>(filled);
  }
  return drainPipe(relay, flow) == Next::kReadable ? Next::kYield : Next::kWritable;
}

// Reads through pooled buffers, growing the read while the stream fills it;
// a stream that fills the largest read goes on by splice.
Next copyStretch(RelayState& relay, Flow& flow) {
  ChunkSet buffers(flow.buffersPerRead);
  for (int chunks = 0; chunks < kChunksBeforeYield; ++chunks) {
    buffers.resize(flow.buffersPerRead);
    const auto [ec, n] = receiveNow(flow.from, buffers.readable());
    if (ec == asio::error::would_block) return Next::kReadable;
    if (ec == asio::error::eof) return endOfStream(flow);
    if (ec) return relay.fail(ec.message());
    relay.moved(flow, n);
    if (Next written = writeOrKeep(relay, flow, buffers.filled(n)); written != Next::kReadable) {
      return written;
    }
    const std::size_t capacity = buffers.capacity();
    if (n == capacity && flow.buffersPerRead == kMaxBuffersPerRead) {
      auto pipe = std::make_unique<SplicePipe>();
      if (pipe->valid()) {
        flow.pipe = std::move(pipe);
        return Next::kYield;
      }
    } else if (n == capacity) {
      flow.buffersPerRead *= 2;
    } else if (n < capacity / 4 && flow.buffersPerRead > 1) {
      flow.buffersPerRead /= 2;
    }
  }
  return Next::kYield;
}

// Moves what can be moved now in one direction.
Next pump(RelayState& relay, Flow& flow) {
  if (flow.ended) return Next::kEnded;
  if (!flow.pending.empty()) {
    if (Next flushed = flushPending(relay, flow); flushed != Next::kReadable) return flushed;
  }
  return flow.pipe ? spliceStretch(relay, flow) : copyStretch(relay, flow);
}

// Writes the bytes a client sent ahead of the relay (a pipelined request);
// its own coroutine, so that the relay's long-lived frame does not hold it.
awaitable<boost::system::error_code> writeInitial(tcp::socket& b, RelayOptions& options,
                                                  RelayOutcome& outcome) {
  boost::system::error_code ec;
  if (!options.initialAToB.empty()) {
    const IoResult written =
        co_await kiv::engine::writeAll(b, asio::const_buffer(asio::buffer(options.initialAToB)));
    ec = written.error;
    if (!ec) {
      outcome.bytesAToB += options.initialAToB.size();
      if (options.counting) options.counting(0, options.initialAToB.size());
    }
  }
  // The early bytes' buffer was the handshake's read buffer (4 KiB): an idle
  // connection must not keep it for its whole life.
  std::string().swap(options.initialAToB);
  co_return ec;
}

// What the relay waits for next: the sockets its flows need, and after a
// half-close the deadline of the remaining direction.
WaitSet waitsFor(Flow& aToB, Next forward, Flow& bToA, Next backward) {
  WaitSet waits;
  for (const auto& [flow, next] : {std::pair{&aToB, forward}, std::pair{&bToA, backward}}) {
    if (next == Next::kReadable) waits.add(flow->from, tcp::socket::wait_read);
    if (next == Next::kWritable) waits.add(flow->to, tcp::socket::wait_write);
  }
  return waits;
}

}  // namespace

void CloseConn(tcp::socket& connection) {
  boost::system::error_code ignored;
  connection.close(ignored);
}

awaitable<RelayOutcome> ioBindV2(tcp::socket& a, tcp::socket& b, RelayOptions options) {
  RelayOutcome outcome;
  if (const auto ec = co_await writeInitial(b, options, outcome)) {
    outcome.error = ec.message();
    CloseConn(a);
    CloseConn(b);
    co_return outcome;
  }
  // Both directions in one coroutine, which waits for whichever side is
  // ready next: an idle connection is one small frame and two socket waits.
  RelayState relay(a, b, options);
  Flow aToB(a, b, true, outcome.bytesAToB);
  Flow bToA(b, a, false, outcome.bytesBToA);
  std::unique_ptr<asio::steady_timer> deadline;  // made at a half-close
  for (;;) {
    const Next forward = pump(relay, aToB);
    const Next backward = forward == Next::kFailed ? Next::kFailed : pump(relay, bToA);
    if (forward == Next::kFailed || backward == Next::kFailed) break;
    if (forward == Next::kEnded && backward == Next::kEnded) break;
    if (forward == Next::kYield || backward == Next::kYield) {
      co_await asio::post(a.get_executor(), asio::use_awaitable);
      continue;
    }
    WaitSet waits = waitsFor(aToB, forward, bToA, backward);
    // After a half-close the remaining direction may idle only so long.
    const bool halfClosed = forward == Next::kEnded || backward == Next::kEnded;
    if (halfClosed) {
      if (!deadline) deadline = std::make_unique<asio::steady_timer>(a.get_executor());
      deadline->expires_at(relay.lastActivity + options.halfCloseIdle);
      waits.timer = deadline.get();
    }
    auto [ec] = co_await asyncWaitFirst(waits, kAsTuple);
    if (ec) {
      relay.fail(ec.message());
      break;
    }
    if (halfClosed &&
        std::chrono::steady_clock::now() - relay.lastActivity >= options.halfCloseIdle) {
      relay.fail("idle after half-close");
      break;
    }
  }
  outcome.error = relay.error;
  CloseConn(a);
  CloseConn(b);
  co_return outcome;
}

}  // namespace kiv::engine
