#pragma once

#include <cstdint>
#include <optional>

#include "asio_common.h"
#include "socks_wire.h"

namespace kiv::standin {

// The result of dialling a request's target: a connected socket and reply 0, or the
// reply code that tells the client why not.
struct TargetConnection {
  std::optional<tcp::socket> socket;
  std::uint8_t reply = socks::kGeneralFailure;
};

// Dials the target when it is on this machine's loopback range (an IP literal there, or the
// name "localhost"); any other target gets reply 2 without anything being dialled or
// looked up, so the stand-in never sends traffic off the machine.
awaitable<TargetConnection> connectLoopbackTarget(const socks::Target& target);

}  // namespace kiv::standin
