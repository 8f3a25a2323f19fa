#pragma once

#include <boost/asio/awaitable.hpp>

#include "lib/control_server.h"

// Small routes: liveness, status, the engine today list, the IP-balance
// counter, and two account functions reached through the engine.
namespace kiv::engine::proxy {

boost::asio::awaitable<void> GetServerStatus(ControlExchange& exchange);
boost::asio::awaitable<void> CheckLocal(ControlExchange& exchange);
boost::asio::awaitable<void> GetTodayList(ControlExchange& exchange);
boost::asio::awaitable<void> RefreshUserIpBalance(ControlExchange& exchange);
boost::asio::awaitable<void> GetIpBalance(ControlExchange& exchange);
boost::asio::awaitable<void> ReturnIp(ControlExchange& exchange);

}  // namespace kiv::engine::proxy
