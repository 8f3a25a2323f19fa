#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <string>

namespace kiv::engine {

// Sends `bytes` (an answer or a refusal), ends the sending side and closes
// once the peer has closed too or two seconds have passed, reading and
// dropping whatever the peer still sends meanwhile: closing with unread bytes
// from the peer would reset the connection and could destroy the answer
// before the peer reads it.
boost::asio::awaitable<void> sendAndClose(boost::asio::ip::tcp::socket& peer, std::string bytes);

}  // namespace kiv::engine
