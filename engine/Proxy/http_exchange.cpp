#include "Proxy/http_exchange.h"

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "Proxy/http_rewrite.h"
#include "lib/utils/graceful_close.h"
#include "lib/utils/http_framing.h"
#include "lib/utils/https5.h"
#include "lib/utils/leakybuf.h"
#include "lib/utils/relay.h"
#include "lib/utils/socket_io.h"

namespace kiv::engine::proxy {
namespace asio = boost::asio;
using asio::awaitable;
using tcp = asio::ip::tcp;
using namespace asio::experimental::awaitable_operators;

namespace {

// A pooled buffer, held while one direction of the exchange runs.
class PooledBuffer {
 public:
  PooledBuffer() : bytes_(LeakyBuf::shared().Get()) {}
  ~PooledBuffer() { LeakyBuf::shared().Put(std::move(bytes_)); }
  PooledBuffer(const PooledBuffer&) = delete;
  PooledBuffer& operator=(const PooledBuffer&) = delete;
  char* data() { return bytes_.get(); }
  asio::mutable_buffer all() { return asio::buffer(bytes_.get(), LeakyBuf::kBufferSize); }

 private:
  std::unique_ptr<char[]> bytes_;
};

// Ends whatever the other direction waits for.
void cancelBoth(tcp::socket& a, tcp::socket& b) {
  boost::system::error_code ignored;
  a.cancel(ignored);
  b.cancel(ignored);
}

// Forwards the rest of the request's body. A client that leaves before its
// body is whole, or whose chunks can't be read, ends the exchange.
awaitable<void> forwardBody(tcp::socket& client, tcp::socket& upstream, BodyFraming& body,
                            TrafficCounter count) {
  PooledBuffer buffer;
  while (!body.complete()) {
    const IoResult read = co_await readSome(client, buffer.all());
    if (read.error) break;
    // Bytes after the body (a next request sent ahead) are dropped.
    const std::size_t taken = body.take(std::string_view(buffer.data(), read.bytes));
    if (body.failed()) break;
    if ((co_await writeAll(upstream, asio::buffer(buffer.data(), taken))).error) break;
    count(0, taken);
  }
  if (!body.complete()) cancelBoth(client, upstream);
}

// Copies the answer until the upstream ends it.
awaitable<void> copyAnswer(tcp::socket& upstream, tcp::socket& client, TrafficCounter count) {
  PooledBuffer buffer;
  for (;;) {
    const IoResult read = co_await readSome(upstream, buffer.all());
    if (read.error) break;
    count(read.bytes, 0);
    if ((co_await writeAll(client, asio::buffer(buffer.data(), read.bytes))).error) break;
  }
  // A body still on its way (the upstream answered early) is not needed.
  cancelBoth(client, upstream);
}

}  // namespace

awaitable<void> relayPlainExchange(tcp::socket& client, tcp::socket& upstream, std::string& arrived,
                                   TrafficCounter count) {
  const std::size_t headEnd = headLength(arrived);
  const std::string_view head = std::string_view(arrived).substr(0, headEnd);
  const std::string_view after = std::string_view(arrived).substr(head.size());
  BodyFraming body = BodyFraming::of(head);
  std::string request = withConnectionClose(head);
  request.append(after.substr(0, body.take(after)));
  std::string().swap(arrived);
  const bool sent = !(co_await writeAll(upstream, asio::buffer(request))).error;
  if (sent) count(0, request.size());
  std::string().swap(request);
  if (sent && !body.failed()) {
    co_await (forwardBody(client, upstream, body, count) && copyAnswer(upstream, client, count));
  }
  CloseConn(upstream);
  // The answer is whole: the client's connection ends here.
  co_await sendAndClose(client, {});
}

}  // namespace kiv::engine::proxy
