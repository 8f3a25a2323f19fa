#include "lib/utils/buffered_conn.h"

#include <boost/asio/use_awaitable.hpp>

#include "lib/utils/awaitables.h"

namespace kiv::engine {
namespace asio = boost::asio;

std::string BufferedConn::Read(std::size_t n) {
  std::string taken = buffer_.substr(0, n);
  buffer_.erase(0, taken.size());
  return taken;
}

std::string BufferedConn::ReadAll() { return std::exchange(buffer_, {}); }

asio::awaitable<std::string> BufferedConn::fill(std::size_t limit) {
  const std::size_t before = buffer_.size();
  buffer_.resize(before + limit);
  auto [ec, n] =
      co_await conn_.async_read_some(asio::buffer(buffer_.data() + before, limit), kAsTuple);
  buffer_.resize(before + n);
  if (ec) co_return ec == asio::error::eof ? "EOF" : ec.message();
  co_return std::string();
}

}  // namespace kiv::engine
