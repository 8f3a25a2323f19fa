#pragma once

#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <cstddef>
#include <memory>
#include <utility>

namespace kiv::engine {

// What a relay waits for: up to two sockets becoming readable or writable,
// and a timer.
struct WaitSet {
  struct SocketWait {
    boost::asio::ip::tcp::socket* socket = nullptr;
    boost::asio::ip::tcp::socket::wait_type type = boost::asio::ip::tcp::socket::wait_read;
  };
  std::array<SocketWait, 2> sockets{};
  std::size_t socketCount = 0;
  boost::asio::steady_timer* timer = nullptr;  // already set to expire; none: no deadline

  void add(boost::asio::ip::tcp::socket& socket, boost::asio::ip::tcp::socket::wait_type type) {
    sockets[socketCount++] = {&socket, type};
  }
};

// Completes when the first of the waits does, with its error (a timer that
// expired completes with no error); the others are cancelled. One small
// state object while waiting, where awaiting the waits as a parallel group
// would cost a coroutine per wait. A cancellation of the caller cancels all
// of them. The sockets and the timer must have no other waits pending.
template <class CompletionToken>
auto asyncWaitFirst(WaitSet waits, CompletionToken&& token) {
  return boost::asio::async_initiate<CompletionToken, void(boost::system::error_code)>(
      [](auto handler, WaitSet waits) {
        using Handler = decltype(handler);
        struct State {
          State(Handler h, WaitSet w) : handler(std::move(h)), waits(w) {}
          Handler handler;
          WaitSet waits;
          bool done = false;

          void cancelWaits() {
            boost::system::error_code ignored;
            for (std::size_t i = 0; i < waits.socketCount; ++i)
              waits.sockets[i].socket->cancel(ignored);
            if (waits.timer) waits.timer->cancel();
          }
          void complete(const boost::system::error_code& ec) {
            if (done) return;
            done = true;
            cancelWaits();
            auto slot = boost::asio::get_associated_cancellation_slot(handler);
            if (slot.is_connected()) slot.clear();
            std::move(handler)(ec);
          }
        };
        auto state = std::make_shared<State>(std::move(handler), waits);
        auto slot = boost::asio::get_associated_cancellation_slot(state->handler);
        if (slot.is_connected()) {
          slot.assign([raw = state.get()](boost::asio::cancellation_type) { raw->cancelWaits(); });
        }
        for (std::size_t i = 0; i < waits.socketCount; ++i) {
          waits.sockets[i].socket->async_wait(
              waits.sockets[i].type,
              [state](const boost::system::error_code& ec) { state->complete(ec); });
        }
        if (waits.timer) {
          waits.timer->async_wait([state](const boost::system::error_code& ec) {
            state->complete(
                ec == boost::asio::error::operation_aborted ? ec : boost::system::error_code());
          });
        }
      },
      token, waits);
}

}  // namespace kiv::engine
