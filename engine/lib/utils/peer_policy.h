#pragma once

#include <boost/asio/ip/address.hpp>

namespace kiv::engine {

// Who may use the engine: programs on this machine and on its local networks.
// The control API and every proxy port close any other peer at accept, so a
// machine on the internet can neither steer the engine nor use the account's
// lines. Local means: loopback, one of this machine's own addresses, a private
// range (10/8, 172.16/12, 192.168/16, fc00::/7) or a link-local address.
bool isLocalPeer(const boost::asio::ip::address& peer);

// Only the machine itself (loopback or one of its own addresses): for routes
// that make the engine send the account's credentials to an address the
// caller names.
bool isSameMachinePeer(const boost::asio::ip::address& peer);

}  // namespace kiv::engine
