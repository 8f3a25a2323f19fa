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

// Stores a session under its port and removes every other port bound to the
// same line (same deciphered serial); callers hold the session lock.
void storeLineSession(Session session);

// Splits an area "country-city-state[-...]" into its parts.
std::vector<std::string> splitArea(const std::string& area);

// True for a port number a listener can use.
inline bool isPortNumber(std::int64_t port) { return port >= 1 && port <= 65535; }

}  // namespace kiv::engine::proxy
