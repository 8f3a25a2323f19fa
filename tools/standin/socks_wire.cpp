/*
 * Renders a target as text and lays out the ten bytes of a SOCKS reply.
 */
#include "socks_wire.h"

#include "loopback.h"

namespace kiv::standin::socks {

std::string Target::text() const { return endpointText(host, port); }

std::array<std::uint8_t, 10> replyBytes(std::uint8_t version, std::uint8_t reply) {
  return {version, reply, 0, kAddressIpv4, 0, 0, 0, 0, 0, 0};
}

}  // namespace kiv::standin::socks
