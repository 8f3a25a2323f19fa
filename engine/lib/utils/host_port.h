#pragma once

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

}  // namespace kiv::engine
