#pragma once

#include <boost/asio/awaitable.hpp>

#include "lib/control_server.h"

// Routes for callers of the engine: the end-to-end port check and random
// browser user-agent texts.
namespace kiv::engine::proxy {

boost::asio::awaitable<void> CheckPortStatus(ControlExchange& exchange);
boost::asio::awaitable<void> CreateUserAgent(ControlExchange& exchange);

}  // namespace kiv::engine::proxy
