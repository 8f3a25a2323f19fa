#pragma once

#include <boost/asio/awaitable.hpp>

#include "lib/utils/buffered_conn.h"
#include "lib/utils/result.h"
#include "socks/socks.h"

namespace kiv::engine::socks {

// Reads a SOCKS5 request from the client by the lengths of its address type
// (a request split over several reads is completed; bytes behind it stay
// buffered). Errors: "read req data fail,ERR: ...", "sosck version supported".
boost::asio::awaitable<Result<Socks5Request>> NewRequest(BufferedConn& conn);

}  // namespace kiv::engine::socks
