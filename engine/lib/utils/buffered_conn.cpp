#include "lib/utils/buffered_conn.h"

#include <boost/asio/use_awaitable.hpp>

#include "lib/utils/socket_io.h"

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
  const IoResult read = co_await readSome(conn_, asio::buffer(buffer_.data() + before, limit));
  buffer_.resize(before + read.bytes);
  if (read.error) co_return read.error == asio::error::eof ? "EOF" : read.error.message();
  co_return std::string();
}

bool BufferedConn::fillNow(std::size_t limit) {
  const std::size_t before = buffer_.size();
  buffer_.resize(before + limit);
  const asio::mutable_buffer free = asio::buffer(buffer_.data() + before, limit);
  const IoResult read = receiveNow(conn_, std::span(&free, 1));
  buffer_.resize(before + read.bytes);
  if (read.bytes == 0) buffer_.shrink_to_fit();
  return read.error != asio::error::would_block;
}

}  // namespace kiv::engine
