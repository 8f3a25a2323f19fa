/*
 * Fills an empty connection buffer with one read, then passes what it holds to parseHttpHead.
 */
#include "lib/utils/https5_reader.h"

#include "lib/utils/relay.h"

namespace kiv::engine {

boost::asio::awaitable<HeadOutcome> NewHTTPRequest(BufferedConn& conn, std::size_t size) {
  if (conn.Buffered() == 0) {
    const std::string error = co_await conn.fill(size);
    if (!error.empty()) {
      CloseConn(conn.Conn());
      // A plain "EOF" stays unprefixed, so callers can tell it from read errors.
      co_return HeadOutcome{Error{error == "EOF" ? error : "http decoder read err:" + error}, true};
    }
  }
  auto outcome = parseHttpHead(conn.Read(size));
  if (outcome.closeConnection) CloseConn(conn.Conn());
  co_return outcome;
}

}  // namespace kiv::engine
