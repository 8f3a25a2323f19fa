#include "relay.h"

#include <algorithm>
#include <memory>

namespace kiv::standin {
namespace {

// Large enough that a bulk transfer costs few system calls per megabyte.
constexpr std::size_t kBufferSize = 64 * 1024;

void closeBoth(tcp::socket& a, tcp::socket& b) {
  boost::system::error_code ignored;
  a.close(ignored);
  b.close(ignored);
}

awaitable<void> transfer(tcp::socket& from, tcp::socket& to, std::uint64_t budget) {
  const auto buffer = std::make_unique<char[]>(kBufferSize);
  std::uint64_t sent = 0;
  for (;;) {
    auto [readError, received] =
        co_await from.async_read_some(asio::buffer(buffer.get(), kBufferSize), use_nothrow);
    if (received > 0) {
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

awaitable<void> relay(tcp::socket& client, tcp::socket& target, std::uint64_t clientBudget) {
  // `&&`, not `||`: the first end of stream must not cancel the other direction.
  co_await (transfer(client, target, kUnlimitedBytes) && transfer(target, client, clientBudget));
}

}  // namespace kiv::standin
