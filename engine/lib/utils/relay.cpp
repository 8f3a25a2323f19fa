#include "lib/utils/relay.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <fcntl.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <vector>

#include "lib/utils/awaitables.h"
#include "lib/utils/relay_buffers.h"
#include "lib/utils/relay_waits.h"
#include "lib/utils/socket_io.h"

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
  const Flow* other = nullptr;       // the opposite direction
  std::string pending;               // read, not yet taken by the destination
  std::unique_ptr<SplicePipe> pipe;  // a bulk stretch in progress
  std::size_t inPipe = 0;
};

// What a flow needs before it can go on.
enum class Next { kReadable, kWritable, kEnded, kYield, kFailed };

struct RelayState {
  RelayState(tcp::socket& a, tcp::socket& b, const RelayOptions& options, std::string& error)
      : a(a), b(b), options(options), error(error) {}
  tcp::socket& a;
  tcp::socket& b;
  const RelayOptions& options;
  std::string& error;  // the first failure
  std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();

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
  // The end goes on to the destination, unless the opposite direction has
  // ended too: both sockets are then closed at once, which ends them as well.
  if (flow.other == nullptr || !flow.other->ended) {
    boost::system::error_code ignored;
    flow.to.shutdown(tcp::socket::shutdown_send, ignored);
  }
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
    if (n < capacity) {
      // A read that did not fill its buffers took what there was: the wait
      // that follows reports at once if more has come meanwhile (re-arming
      // the socket's readiness checks it), so no read is spent finding the
      // stream empty.
      if (n < capacity / 4 && flow.buffersPerRead > 1) flow.buffersPerRead /= 2;
      return Next::kReadable;
    }
    if (flow.buffersPerRead == kMaxBuffersPerRead) {
      auto pipe = std::make_unique<SplicePipe>();
      if (pipe->valid()) {
        flow.pipe = std::move(pipe);
        return Next::kYield;
      }
    } else {
      flow.buffersPerRead *= 2;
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

// What the relay's coroutine does next.
enum class Step { kWait, kYield, kDone };

// Both directions of one relay and what they wait for. Plain code: the
// coroutine that drives it only awaits what `advance` asks for, so its frame
// holds this state and nothing more. After a wait only the direction whose
// socket became ready is moved; the other one's wait goes on.
class Relay {
 public:
  Relay(tcp::socket& a, tcp::socket& b, const RelayOptions& options, RelayOutcome& outcome)
      : state_(a, b, options, outcome.error),
        flows_{Flow(a, b, true, outcome.bytesAToB), Flow(b, a, false, outcome.bytesBToA)} {
    flows_[0].other = &flows_[1];
    flows_[1].other = &flows_[0];
  }
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  // Moves what can be moved now and arms the waits the directions need.
  Step advance() {
    for (std::size_t i = 0; i < flows_.size(); ++i) {
      if (!due_[i]) continue;
      due_[i] = false;
      next_[i] = pump(state_, flows_[i]);
      if (next_[i] == Next::kFailed) return Step::kDone;
    }
    if (next_[0] == Next::kEnded && next_[1] == Next::kEnded) return Step::kDone;
    if (next_[0] == Next::kYield || next_[1] == Next::kYield) {
      for (std::size_t i = 0; i < flows_.size(); ++i) due_[i] = next_[i] == Next::kYield;
      return Step::kYield;
    }
    for (std::size_t i = 0; i < flows_.size(); ++i) {
      Flow& flow = flows_[i];
      if (next_[i] == Next::kReadable) arm(flow.towardsB ? kReadA : kReadB, flow.from, wait_read);
      if (next_[i] == Next::kWritable) arm(flow.towardsB ? kWriteB : kWriteA, flow.to, wait_write);
    }
    // After a half-close the remaining direction may idle only so long; the
    // deadline is checked against the last activity when it passes.
    if (next_[0] == Next::kEnded || next_[1] == Next::kEnded) {
      if (!deadline_) deadline_ = std::make_unique<asio::steady_timer>(state_.a.get_executor());
      if (!waits_.armed(RelayWaits::kDeadline)) {
        deadline_->expires_at(state_.lastActivity + state_.options.halfCloseIdle);
        waits_.armDeadline(*deadline_);
      }
    }
    return Step::kWait;
  }

  // Completes with the next wait that ended.
  auto nextWait() { return waits_.asyncNext(kAwaitDirect); }

  // After the wait `slot` ended: false when the relay ends (a failure, or
  // idle too long after a half-close).
  bool waited(const boost::system::error_code& ec, std::size_t slot) {
    if (ec) {
      state_.fail(ec.message());
      return false;
    }
    if (slot == RelayWaits::kDeadline) {
      if (std::chrono::steady_clock::now() - state_.lastActivity >= state_.options.halfCloseIdle) {
        state_.fail("idle after half-close");
        return false;
      }
      return true;  // there was activity since: the deadline moves on
    }
    due_[slot == kReadA || slot == kWriteB ? 0 : 1] = true;
    return true;
  }

 private:
  static constexpr auto kReadA = RelayWaits::kReadA;
  static constexpr auto kReadB = RelayWaits::kReadB;
  static constexpr auto kWriteA = RelayWaits::kWriteA;
  static constexpr auto kWriteB = RelayWaits::kWriteB;
  static constexpr auto wait_read = tcp::socket::wait_read;
  static constexpr auto wait_write = tcp::socket::wait_write;

  void arm(RelayWaits::Slot slot, tcp::socket& socket, tcp::socket::wait_type type) {
    if (!waits_.armed(slot)) waits_.arm(slot, socket, type);
  }

  RelayState state_;
  std::array<Flow, 2> flows_;  // A to B, B to A
  std::array<Next, 2> next_{Next::kReadable, Next::kReadable};
  // To be moved at the next advance. B (the upstream) speaks when spoken
  // to, so its direction starts by waiting: the wait reports at once if it
  // has sent something already, and no read is spent finding it silent.
  std::array<bool, 2> due_{true, false};
  std::unique_ptr<asio::steady_timer> deadline_;  // made at a half-close
  RelayWaits waits_;                              // (ended before the timer goes)
};

}  // namespace

void CloseConn(tcp::socket& connection) {
  boost::system::error_code ignored;
  connection.close(ignored);
}

awaitable<void> ioBindV2(tcp::socket a, tcp::socket b, RelayOptions options) {
  RelayOutcome outcome;
  if (const auto ec = co_await writeInitial(b, options, outcome)) {
    outcome.error = ec.message();
  } else {
    // Both directions in one coroutine, which waits for whichever side is
    // ready next. Its waits are awaited directly (no frame of their own): an
    // idle connection is this frame and one small wait on two sockets.
    Relay relay(a, b, options, outcome);
    for (;;) {
      const Step step = relay.advance();
      if (step == Step::kDone) break;
      if (step == Step::kYield) {
        co_await asio::post(asio::deferred);
        continue;
      }
      const auto [ec, slot] = co_await relay.nextWait();
      if (!relay.waited(ec, slot)) break;
    }
  }
  CloseConn(a);
  CloseConn(b);
  if (options.outcome != nullptr) *options.outcome = std::move(outcome);
}

}  // namespace kiv::engine
