/*
 * Decides whether a peer address belongs to this machine or to a local network. Both checks first
 * turn IPv4-mapped addresses into plain IPv4, then try the fixed ranges, and ask isOwnAddress
 * last, since that takes a lock and may list the interfaces. The list is cached for all threads.
 */
#include "lib/utils/peer_policy.h"

#include <ifaddrs.h>
#include <netinet/in.h>

#include <chrono>
#include <mutex>
#include <vector>

namespace kiv::engine {
namespace {

using boost::asio::ip::address;
using boost::asio::ip::address_v4;
using boost::asio::ip::address_v6;

address unmapped(const address& peer) {
  if (peer.is_v6() && peer.to_v6().is_v4_mapped()) {
    return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, peer.to_v6());
  }
  return peer;
}

bool inV4Range(const address_v4& a, std::uint32_t network, int prefix) {
  const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
  return (a.to_uint() & mask) == (network & mask);
}

std::vector<address> readOwnAddresses() {
  std::vector<address> result;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return result;
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // An interface may have no address, and its entry then holds null.
    if (entry->ifa_addr == nullptr) continue;
    if (entry->ifa_addr->sa_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
      // The socket structure is in network byte order, address_v4 takes host order.
      result.emplace_back(address_v4(ntohl(in->sin_addr.s_addr)));
    } else if (entry->ifa_addr->sa_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
      address_v6::bytes_type bytes;
      std::copy(std::begin(in6->sin6_addr.s6_addr), std::end(in6->sin6_addr.s6_addr),
                bytes.begin());
      result.emplace_back(address_v6(bytes));
    }
  }
  ::freeifaddrs(list);
  return result;
}

// The machine's addresses change (DHCP, VPNs); an unknown peer re-reads them,
// at most once a second.
bool isOwnAddress(const address& peer) {
  static std::mutex lock;
  static std::vector<address> cached;
  static std::chrono::steady_clock::time_point readAt{};
  // Held through the re-read too, so concurrent callers don't each list the interfaces.
  std::lock_guard guard(lock);
  const auto matches = [&] {
    for (const auto& own : cached) {
      if (unmapped(own) == peer) return true;
    }
    return false;
  };
  if (matches()) return true;
  const auto now = std::chrono::steady_clock::now();
  // Too soon to read again, so the miss in the cached list stands.
  if (now - readAt < std::chrono::seconds(1)) return false;
  cached = readOwnAddresses();
  readAt = now;
  return matches();
}

}  // namespace

bool isSameMachinePeer(const address& rawPeer) {
  const address peer = unmapped(rawPeer);
  if (peer.is_loopback()) return true;
  return isOwnAddress(peer);
}

bool isLocalPeer(const address& rawPeer) {
  const address peer = unmapped(rawPeer);
  if (peer.is_loopback()) return true;
  if (peer.is_v4()) {
    const address_v4 a = peer.to_v4();
    if (inV4Range(a, 0x0A000000, 8) || inV4Range(a, 0xAC100000, 12) ||
        inV4Range(a, 0xC0A80000, 16) || inV4Range(a, 0xA9FE0000, 16)) {
      return true;
    }
  } else {
    const address_v6 a = peer.to_v6();
    const auto bytes = a.to_bytes();
    if ((bytes[0] & 0xFE) == 0xFC) return true;  // fc00::/7 unique local
    if (a.is_link_local()) return true;          // fe80::/10
  }
  // A public address also counts as local when it is one of this machine's own.
  return isOwnAddress(peer);
}

}  // namespace kiv::engine
