#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "asio_common.h"
#include "socks_wire.h"

// The server's side of the SOCKS5 handshake, one message at a time, so that a service can
// put its own checks and deliberate faults between the steps. Every read returns nothing
// when the client closed or broke the connection.
namespace kiv::standin::socks {

struct Greeting {
  std::uint8_t version = 0;
  std::vector<std::uint8_t> methods;

  bool offers(std::uint8_t method) const;
};

struct Credentials {
  std::string user;
  std::string password;
};

struct Request {
  std::uint8_t version = 0;
  std::uint8_t command = 0;
  // Nothing when the address type is unknown; the caller answers reply 8.
  std::optional<Target> target;
};

awaitable<std::optional<Greeting>> readGreeting(tcp::socket& socket);
// The user name and password message (its own version byte 1).
awaitable<std::optional<Credentials>> readCredentials(tcp::socket& socket);
awaitable<std::optional<Request>> readRequest(tcp::socket& socket);

// Writes all bytes; false when the connection broke.
awaitable<bool> writeBytes(tcp::socket& socket, std::span<const std::uint8_t> bytes);

}  // namespace kiv::standin::socks
