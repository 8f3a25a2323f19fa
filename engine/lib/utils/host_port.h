#pragma once

#include <boost/asio/ip/address.hpp>

#include <string>
#include <string_view>

#include "lib/utils/result.h"

namespace kiv::engine {

struct HostPort {
  std::string host;
  std::string port;
};

// Splits "host:port", "[v6]:port"; errors read "address X: missing port in
// address" and the like.
Result<HostPort> splitHostPort(std::string_view address);

// Joins a host and a port, bracketing a host that holds ":".
std::string joinHostPort(std::string_view host, std::string_view port);

// A port text as a number 1..65535: errors read
// `strconv.Atoi: parsing "x": invalid syntax` or "port number out of range x".
Result<int> parsePortNumber(std::string_view port);

// Why no connection can ever reach a target written host:port: it can't be
// split so, its port is not a number from 1 to 65535, its host is empty, or
// its host is longer than a name may be (255 bytes). Empty when the target
// could exist.
std::string impossibleTarget(std::string_view address);

// An IP address in text, IPv4 tried first (Asio's make_address tries IPv6
// first, and nearly every address the engine parses is IPv4).
boost::asio::ip::address parseIpAddress(const std::string& text, boost::system::error_code& ec);

}  // namespace kiv::engine
