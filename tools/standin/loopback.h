#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "asio_common.h"

// The stand-in only ever listens on and connects to this machine's loopback range.
namespace kiv::standin {

// True for 127.0.0.0/8, ::1 and the IPv4-mapped form of 127.0.0.0/8.
bool isLoopback(const asio::ip::address& address);

// The loopback address a host text names: an IP literal in the loopback range, or
// "localhost" (127.0.0.1, never looked up). Anything else gives nothing.
std::optional<asio::ip::address> loopbackAddressOf(std::string_view host);

// The endpoint to listen on; throws std::invalid_argument when the host is not a loopback
// address, so that the stand-in can never be reached from outside the machine.
tcp::endpoint loopbackListenEndpoint(const std::string& host, std::uint16_t port);

// "host:port", with the host in brackets when it contains ":".
std::string endpointText(std::string_view host, std::uint16_t port);

}  // namespace kiv::standin
