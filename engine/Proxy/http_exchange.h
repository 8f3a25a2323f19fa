#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstddef>
#include <string>

namespace kiv::engine::proxy {

// Called for every chunk moved: (bytes from the upstream, bytes to it).
using TrafficCounter = void (*)(std::size_t fromUpstream, std::size_t toUpstream);

// Relays one plain HTTP request (an absolute URI, not a tunnel) and its
// answer, then ends the client's connection, so that a later request on it
// can never reach a host it did not name. `arrived` is what the client sent
// so far: the whole head, its request line already in origin form, and
// whatever followed. The head goes upstream with "Connection: close", then
// the body as far as its framing reaches; nothing the client sends beyond
// it is forwarded. The exchange ends when the upstream ends its answer.
boost::asio::awaitable<void> relayPlainExchange(boost::asio::ip::tcp::socket& client,
                                                boost::asio::ip::tcp::socket& upstream,
                                                std::string& arrived, TrafficCounter count);

}  // namespace kiv::engine::proxy
