/*
 * Runs one copying loop for each direction between two sockets and finishes when both loops have
 * ended. An end of stream is passed on as a half-close, while an error or a used-up budget closes
 * both sockets, which makes the other loop's pending operation fail and end too.
 */
#include "relay.h"

#include <algorithm>
#include <memory>

namespace kiv::standin {
namespace {

void closeBoth(tcp::socket& a, tcp::socket& b) {
  boost::system::error_code ignored;
  a.close(ignored);
  b.close(ignored);
}

awaitable<void> transfer(tcp::socket& from, tcp::socket& to, std::size_t bufferSize,
                         std::uint64_t budget) {
  // Not value-initialised: every byte is written by a read before it is sent.
  const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
  std::uint64_t sent = 0;
  for (;;) {
    // Errors come back as values; an exception here would make `&&` in relay() cancel the other
    // direction.
    auto [readError, received] =
        co_await from.async_read_some(asio::buffer(buffer.get(), bufferSize), use_nothrow);
    if (received > 0) {
      // With a budget of 1000, 900 sent and 300 received, only 100 go out. The subtraction can't
      // wrap, since the loop ends once `sent` reaches the budget.
      const auto allowed =
          static_cast<std::size_t>(std::min<std::uint64_t>(received, budget - sent));
      auto [writeError, written] =
          co_await asio::async_write(to, asio::buffer(buffer.get(), allowed), use_nothrow);
      sent += written;
      if (writeError || sent >= budget) {
        closeBoth(from, to);
        co_return;
      }
    }
    if (readError == asio::error::eof) {
      boost::system::error_code ignored;
      to.shutdown(tcp::socket::shutdown_send, ignored);
      co_return;
    }
    if (readError) {
      closeBoth(from, to);
      co_return;
    }
  }
}

}  // namespace

awaitable<void> relay(tcp::socket& client, tcp::socket& target, std::size_t bufferSize,
                      std::uint64_t clientBudget) {
  // `&&`, not `||`: the first end of stream must not cancel the other direction.
  co_await (transfer(client, target, bufferSize, kUnlimitedBytes) &&
            transfer(target, client, bufferSize, clientBudget));
}

}  // namespace kiv::standin
