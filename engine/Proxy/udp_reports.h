#pragma once

#include <boost/asio/awaitable.hpp>

#include <string>
#include <vector>

#include "Proxy/records.h"

// Reports to the user interface's UDP port (control loop only).
namespace kiv::engine::proxy {

// One notice datagram; its result is ignored. Nothing when there is no
// report socket.
void sendNotice(const std::string& json);

// The extracted lines in datagrams of at most 30, with a 500 ms pause after
// every full one. A failing send is retried a few times, a few milliseconds
// apart; then the rest of the report is dropped with a console line.
boost::asio::awaitable<void> sendLineReport(int code, std::string msg, std::vector<IpInfo> lines);

}  // namespace kiv::engine::proxy
