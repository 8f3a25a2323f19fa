#pragma once

#include <boost/asio/awaitable.hpp>

#include "lib/utils/buffered_conn.h"
#include "lib/utils/https5.h"

namespace kiv::engine {

// Reads a proxy request head: the bytes buffered so far (at most `size`), or
// one read of the connection when none are. On the errors after which the
// head can't be answered the connection is closed (`closeConnection`).
boost::asio::awaitable<HeadOutcome> NewHTTPRequest(BufferedConn& conn, std::size_t size);

}  // namespace kiv::engine
