#pragma once

#include <chrono>
#include <cstddef>

namespace kiv::engine {

// What the control API allows a connection. The caller is a program on this
// machine; these bound what a stuck or hostile one can hold.
struct ControlLimits {
  // A request head must be whole this long after the connection was accepted
  // or the request's first byte arrived.
  std::chrono::milliseconds head{std::chrono::seconds(10)};
  // How long a connection may wait between requests, and at most how long a
  // body may take to arrive or an answer to be taken.
  std::chrono::milliseconds idle{std::chrono::seconds(60)};
  // Open connections at most; more are accepted and closed at once.
  std::size_t connections = 256;
};

}  // namespace kiv::engine
