#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The server side of SOCKS5 as the local proxy ports speak it.
namespace kiv::engine::socks {

// A SOCKS5 request (RFC 1928) read from a client.
struct Socks5Request {
  std::uint8_t version = 0;
  std::uint8_t command = 0;
  std::uint8_t reserved = 0;
  std::uint8_t addressType = 0;
  std::string host;
  std::string port;        // decimal text
  std::string target;      // host:port, "[host]:port" for IPv6
  std::size_t length = 0;  // bytes the request took
};

enum class ParseState { kComplete, kNeedMore, kMalformed };

struct RequestParse {
  ParseState state = ParseState::kNeedMore;
  Socks5Request request;
  std::string error;  // for kMalformed
};

// Reads a request from the bytes received so far, by the lengths of its
// address type; bytes after it are not part of it.
RequestParse parseSocks5Request(std::string_view bytes);

// A SOCKS5 reply: 5, code, 0, the address type and address of `address`
// (ip:port), and the port.
std::string NewReply(std::uint8_t code, std::string_view address);

// True when the first bytes of a connection are a SOCKS5 greeting that
// arrived alone: version 5, a method count m other than 0 and 255, and
// exactly m + 2 bytes.
bool isSocks5Greeting(std::string_view bytes);

}  // namespace kiv::engine::socks
