#pragma once

#include <chrono>
#include <cstddef>

#include "lib/control_limits.h"

namespace kiv::engine::proxy {

// Limits that keep idle and hostile local peers from holding the engine's
// descriptors for good. Settings of the engine (tests make them short); read
// on the control loop whenever a connection is accepted.
struct EngineLimits {
  ControlLimits control;
  // A proxy client must have sent its whole handshake (the SOCKS5 greeting
  // and request, or the HTTP head) within this time of being accepted.
  std::chrono::milliseconds proxyHandshake{std::chrono::seconds(30)};
  // Proxy connections still in their handshake, across every port, at most;
  // at the cap the one that has waited longest is closed to admit the next.
  // Real clients finish a handshake within a round trip on this machine or
  // its network, so few are ever under way at once; peers that connect and
  // send nothing then hold at most this many descriptors, half of what the
  // engine may hold under a desktop's usual limit of 1,024.
  std::size_t proxyHandshakes = 256;
};

}  // namespace kiv::engine::proxy
