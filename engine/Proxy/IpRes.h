#pragma once

#include <boost/asio/awaitable.hpp>

#include "lib/control_server.h"

// Binding many lines at once: the extraction link and the today-list batch.
namespace kiv::engine::proxy {

boost::asio::awaitable<void> BatchSetPortSession(ControlExchange& exchange);
boost::asio::awaitable<void> BatchSetPortSessionForToday(ControlExchange& exchange);

}  // namespace kiv::engine::proxy
