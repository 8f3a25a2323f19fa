#pragma once

#include <chrono>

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
};

}  // namespace kiv::engine::proxy
