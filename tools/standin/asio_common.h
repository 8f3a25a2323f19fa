#pragma once

#include <boost/asio.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>

#include <chrono>

// Names shared by every coroutine of the stand-in.
namespace kiv::standin {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using asio::awaitable;
using namespace asio::experimental::awaitable_operators;

// Completion token that hands errors back as values instead of throwing.
inline constexpr auto use_nothrow = asio::as_tuple(asio::use_awaitable);

// Completes after `duration`; meant to race another operation with `||`.
inline awaitable<void> timeout(std::chrono::steady_clock::duration duration) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  timer.expires_after(duration);
  co_await timer.async_wait(use_nothrow);
}

}  // namespace kiv::standin
