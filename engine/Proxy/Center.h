#pragma once

#include <boost/asio/awaitable.hpp>

#include <string>
#include <vector>

#include "Proxy/session.h"
#include "lib/control_server.h"

// Port sessions: binding one line or static IP, freeing, listing.
namespace kiv::engine::proxy {

boost::asio::awaitable<void> SetPortSession(ControlExchange& exchange);
boost::asio::awaitable<void> SetStaticPortSession(ControlExchange& exchange);
boost::asio::awaitable<void> DelPortSession(ControlExchange& exchange);
boost::asio::awaitable<void> FreePort(ControlExchange& exchange);
boost::asio::awaitable<void> FreeProxyPort(ControlExchange& exchange);
boost::asio::awaitable<void> GetProxyPort(ControlExchange& exchange);
boost::asio::awaitable<void> ResetProxyPort(ControlExchange& exchange);

// True for a port number a listener can use.
inline bool isPortNumber(std::int64_t port) { return port >= 1 && port <= 65535; }

}  // namespace kiv::engine::proxy
