#include "lib/utils/relay.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <fcntl.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <memory>
#include <vector>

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

// What the relay's driver does next.
enum class Step { kWait, kYield, kDone };

// Both directions of one relay and what they wait for. Plain code: its
// driver only waits for what `advance` asks for. After a wait only the
// direction whose socket became ready is moved; the other one's wait goes on.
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
      if (!waits_.armed(RelayWaits::kDeadline)) {
        waits_.armDeadline(state_.a.get_executor(),
                           state_.lastActivity + state_.options.halfCloseIdle);
      }
    }
    return Step::kWait;
  }

  // Completes with the next wait that ended.
  template <class Handler>
  void nextWait(Handler&& handler) {
    waits_.asyncNext(std::forward<Handler>(handler));
  }

  // Ends every armed wait (they complete with an error).
  void cancelWaits() { waits_.cancelAll(); }

  // Ends the relay with this failure, unless one came first.
  void fail(const boost::system::error_code& ec) { state_.fail(ec.message()); }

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
  RelayWaits waits_;
};

// Drives one relay from its waits' completions, with no coroutine: an idle
// connection is this object, its waits and the two sockets. Each step owns
// the object and hands it on to whatever it waits for next (a wait, a post,
// the early bytes' write), so it lives exactly as long as the relay runs.
class RelayRun {
 public:
  RelayRun(tcp::socket a, tcp::socket b, RelayOptions options, asio::cancellation_slot cancellation,
           std::function<void()> ended)
      : a_(std::move(a)),
        b_(std::move(b)),
        options_(std::move(options)),
        cancellation_(cancellation),
        ended_(std::move(ended)),
        relay_(a_, b_, options_, outcome_) {}

  // Also when the loop is torn down with a step pending and the relay never
  // ends: the task's signal must not keep a handler that names this object.
  ~RelayRun() {
    if (cancellation_.is_connected()) cancellation_.clear();
  }

  static void start(std::unique_ptr<RelayRun> run) {
    RelayRun& self = *run;
    if (self.cancellation_.is_connected()) {
      self.cancellation_.assign([raw = &self](asio::cancellation_type type) {
        if ((type & asio::cancellation_type::terminal) != asio::cancellation_type::none) {
          raw->cancel();
        }
      });
    }
    writeInitial(std::move(run), self.options_.initialAToB.size());
  }

 private:
  // Writes the bytes a client sent ahead of the relay (a pipelined request),
  // then starts relaying; `total` is how many there were.
  static void writeInitial(std::unique_ptr<RelayRun> run, std::size_t total) {
    RelayRun& self = *run;
    std::string& early = self.options_.initialAToB;
    while (!early.empty() && !self.cancelled_) {
      const asio::const_buffer rest = asio::buffer(early);
      const IoResult sent = sendNow(self.b_, std::span(&rest, 1));
      early.erase(0, sent.bytes);
      if (!sent.error) continue;
      if (sent.error != asio::error::would_block) return endEarly(std::move(run), sent.error);
      self.b_.async_wait(tcp::socket::wait_write, [run = std::move(run), total](
                                                      const boost::system::error_code& ec) mutable {
        if (ec) return endEarly(std::move(run), ec);
        writeInitial(std::move(run), total);
      });
      return;
    }
    if (self.cancelled_) return endEarly(std::move(run), asio::error::operation_aborted);
    if (total != 0) {
      self.outcome_.bytesAToB += total;
      if (self.options_.counting) self.options_.counting(0, total);
    }
    // The early bytes' buffer was the handshake's read buffer (4 KiB): an
    // idle connection must not keep it for its whole life.
    std::string().swap(early);
    step(std::move(run));
  }

  // Moves what can be moved and waits for what comes next.
  static void step(std::unique_ptr<RelayRun> run) {
    RelayRun& self = *run;
    if (self.cancelled_) {
      self.relay_.fail(asio::error::make_error_code(asio::error::operation_aborted));
      return end(std::move(run));
    }
    const Step next = self.relay_.advance();
    if (next == Step::kDone) return end(std::move(run));
    const auto executor = self.a_.get_executor();
    if (next == Step::kYield) {
      asio::post(executor, [run = std::move(run)]() mutable { step(std::move(run)); });
      return;
    }
    self.relay_.nextWait(asio::bind_executor(
        executor,
        [run = std::move(run)](const boost::system::error_code& ec, std::size_t slot) mutable {
          if (!run->relay_.waited(ec, slot)) return end(std::move(run));
          step(std::move(run));
        }));
  }

  static void endEarly(std::unique_ptr<RelayRun> run, const boost::system::error_code& ec) {
    std::string().swap(run->options_.initialAToB);
    run->relay_.fail(ec);
    end(std::move(run));
  }

  static void end(std::unique_ptr<RelayRun> run) {
    CloseConn(run->a_);
    CloseConn(run->b_);
    if (run->options_.outcome != nullptr) *run->options_.outcome = std::move(run->outcome_);
    const std::function<void()> ended = std::move(run->ended_);
    run.reset();
    if (ended) ended();
  }

  // A terminal cancellation: every wait ends, and so does the relay.
  void cancel() {
    cancelled_ = true;
    relay_.cancelWaits();
    boost::system::error_code ignored;
    b_.cancel(ignored);  // the early bytes' write, if under way
  }

  tcp::socket a_;
  tcp::socket b_;
  RelayOptions options_;
  RelayOutcome outcome_;
  asio::cancellation_slot cancellation_;
  std::function<void()> ended_;
  bool cancelled_ = false;
  Relay relay_;  // (ends its waits before the sockets go)
};

}  // namespace

void CloseConn(tcp::socket& connection) {
  boost::system::error_code ignored;
  connection.close(ignored);
}

void startRelay(tcp::socket a, tcp::socket b, RelayOptions options,
                asio::cancellation_slot cancellation, std::function<void()> ended) {
  RelayRun::start(std::make_unique<RelayRun>(std::move(a), std::move(b), std::move(options),
                                             cancellation, std::move(ended)));
}

awaitable<void> ioBindV2(tcp::socket a, tcp::socket b, RelayOptions options) {
  co_await asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
      [&](auto handler) {
        const auto cancellation = asio::get_associated_cancellation_slot(handler);
        auto waiting = std::make_shared<decltype(handler)>(std::move(handler));
        startRelay(std::move(a), std::move(b), std::move(options), cancellation,
                   [waiting] { asio::dispatch(std::move(*waiting)); });
      },
      asio::use_awaitable);
}

}  // namespace kiv::engine
