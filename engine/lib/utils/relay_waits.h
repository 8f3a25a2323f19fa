#pragma once

#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>

#include "lib/utils/deadlines.h"

namespace kiv::engine {

// The waits of one relay: one per socket and kind of readiness, and a
// deadline. A wait stays armed until its socket is ready, across the relay's
// turns: when one side becomes ready the other side's wait goes on, where
// cancelling and arming it again would tell epoll about the socket once more
// (a system call) for nothing. A wait that ends while the relay is busy is
// kept until the relay asks for the next one.
class RelayWaits {
 public:
  enum Slot : std::size_t { kReadA, kWriteA, kReadB, kWriteB, kDeadline, kSlots };

  RelayWaits() : state_(std::make_shared<State>()) {}
  // Ends every wait still armed; their operations end on their own (the
  // deadline, nobody's any more, just goes).
  ~RelayWaits() {
    state_->deadline.disarm();
    state_->cancelAll();
  }
  RelayWaits(const RelayWaits&) = delete;
  RelayWaits& operator=(const RelayWaits&) = delete;

  bool armed(Slot slot) const { return state_->armed[slot]; }

  // Ends every wait still armed: each completes with an error.
  void cancelAll() { state_->cancelAll(); }

  // Arms the slot's wait for the socket (which must outlive this object).
  void arm(Slot slot, boost::asio::ip::tcp::socket& socket,
           boost::asio::ip::tcp::socket::wait_type type) {
    state_->armed[slot] = true;
    state_->sockets[slot] = &socket;
    socket.async_wait(type, [state = state_, slot](const boost::system::error_code& ec) {
      state->end(slot, ec);
    });
  }

  // Arms the deadline: it ends, with no error, once `expiry` has come.
  void armDeadline(const boost::asio::any_io_executor& executor,
                   std::chrono::steady_clock::time_point expiry) {
    state_->armed[kDeadline] = true;
    state_->executor = executor;
    state_->deadline.arm(executor, expiry);
  }

  // Completes with a wait that has ended since the last call, and its error:
  // at once when one has, else when the first one does. A cancellation of the
  // caller ends every armed wait.
  template <class CompletionToken>
  auto asyncNext(CompletionToken&& token) {
    return boost::asio::async_initiate<CompletionToken,
                                       void(boost::system::error_code, std::size_t)>(
        [](auto handler, std::shared_ptr<State> state) {
          auto slot = boost::asio::get_associated_cancellation_slot(handler);
          if (slot.is_connected()) {
            slot.assign([raw = state.get()](boost::asio::cancellation_type) { raw->cancelAll(); });
          }
          const auto executor = boost::asio::get_associated_executor(handler);
          state->waiting = std::make_unique<WaiterFor<decltype(handler)>>(std::move(handler));
          // One that ended meanwhile is handed over from the loop, never from
          // inside this call.
          if (state->firstEnded()) {
            boost::asio::post(executor, [state] { state->deliver(); });
          }
        },
        token, state_);
  }

 private:
  // The caller waiting for the next ended wait.
  struct Waiter {
    virtual ~Waiter() = default;
    virtual void complete(const boost::system::error_code& ec, std::size_t slot) = 0;
  };
  template <class Handler>
  struct WaiterFor final : Waiter {
    explicit WaiterFor(Handler h) : handler(std::move(h)) {}
    void complete(const boost::system::error_code& ec, std::size_t slot) override {
      auto cancellation = boost::asio::get_associated_cancellation_slot(handler);
      if (cancellation.is_connected()) cancellation.clear();
      std::move(handler)(ec, slot);
    }
    Handler handler;
  };

  struct State : std::enable_shared_from_this<State> {
    // The relay's deadline is one of its loop's: it costs no timer of its own.
    struct DeadlineWait final : Deadline {
      explicit DeadlineWait(State& s) : state(s) {}
      void passed() override {
        const auto keep = state.shared_from_this();  // the caller may drop the relay
        state.end(kDeadline, {});
      }
      State& state;
    };

    std::array<bool, kSlots> armed{};
    std::array<std::optional<boost::system::error_code>, kSlots> ended;
    std::array<boost::asio::ip::tcp::socket*, kSlots> sockets{};
    DeadlineWait deadline{*this};
    boost::asio::any_io_executor executor;  // the deadline's
    std::unique_ptr<Waiter> waiting;

    void end(Slot slot, const boost::system::error_code& ec) {
      armed[slot] = false;
      ended[slot] = ec;
      deliver();
    }

    std::optional<Slot> firstEnded() const {
      for (std::size_t i = 0; i < kSlots; ++i) {
        if (ended[i]) return static_cast<Slot>(i);
      }
      return std::nullopt;
    }

    // Hands an ended wait to the caller waiting for one, if any.
    void deliver() {
      if (!waiting) return;
      const auto slot = firstEnded();
      if (!slot) return;
      const boost::system::error_code ec = *ended[*slot];
      ended[*slot].reset();
      const std::unique_ptr<Waiter> waiter = std::move(waiting);
      waiter->complete(ec, *slot);
    }

    void cancelAll() {
      boost::system::error_code ignored;
      for (std::size_t i = 0; i < kDeadline; ++i) {
        if (armed[i] && sockets[i] != nullptr) sockets[i]->cancel(ignored);
      }
      // An armed deadline ends as aborted, later, as a cancelled timer would.
      if (deadline.armed()) {
        deadline.disarm();
        boost::asio::post(executor, [self = shared_from_this()] {
          self->end(kDeadline, boost::asio::error::operation_aborted);
        });
      }
    }
  };

  std::shared_ptr<State> state_;
};

}  // namespace kiv::engine
