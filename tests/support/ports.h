#pragma once

#include <cstdint>
#include <string>

namespace kiv::test {

// A TCP port on 127.0.0.1 that was free a moment ago.
std::uint16_t freeTcpPort();
// A UDP port on 127.0.0.1 that was free a moment ago.
std::uint16_t freeUdpPort();
// `count` consecutive TCP ports that were all free a moment ago.
std::uint16_t freeTcpPortRange(int count);
// An address in 127.0.0.0/8 that no other test of this run uses, so that
// servers on fixed ports (the gateway's 7777, a static host's 6555) do not
// collide between tests running at the same time.
std::string uniqueLoopbackAddress();

}  // namespace kiv::test
