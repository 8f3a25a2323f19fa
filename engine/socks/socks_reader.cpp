/*
 * Parses the buffered bytes again after each fill and consumes them only once a request is
 * complete.
 */
#include "socks/socks_reader.h"

namespace kiv::engine::socks {

boost::asio::awaitable<Result<Socks5Request>> NewRequest(BufferedConn& conn) {
  for (;;) {
    const auto parse = parseSocks5Request(conn.Peek(conn.Buffered()));
    if (parse.state == ParseState::kMalformed) co_return Error{parse.error};
    if (parse.state == ParseState::kComplete) {
      // The parsed request owns its strings, so dropping the buffered bytes leaves it intact.
      conn.Read(parse.request.length);
      co_return parse.request;
    }
    const std::string error = co_await conn.fill(1024);
    if (!error.empty()) co_return Error{"read req data fail,ERR: " + error};
  }
}

}  // namespace kiv::engine::socks
