// The SOCKS5 side of a local proxy port, which any program on the machine or
// the network can reach: the greeting sniff, the request reader and the reply
// builder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "socks/socks.h"

namespace {

using namespace kiv::engine::socks;

// The longest request: a 255-byte host name after five bytes, then the port.
constexpr std::size_t kLongestRequest = 5 + 255 + 2;

void checkGreetingSniff(std::string_view bytes) {
  const bool expected = bytes.size() > 2 && static_cast<std::uint8_t>(bytes[0]) == 5 &&
                        static_cast<std::uint8_t>(bytes[1]) != 0 &&
                        static_cast<std::uint8_t>(bytes[1]) != 255 &&
                        bytes.size() == static_cast<std::uint8_t>(bytes[1]) + 2u;
  FUZZ_CHECK(isSocks5Greeting(bytes) == expected);
}

void checkReplyCarries(const Socks5Request& request, std::string_view bytes) {
  // A reply for the address a request named carries that address and port,
  // but an IPv4-in-IPv6 address, which becomes plain IPv4.
  const std::string reply = NewReply(0, request.target);
  const auto type = static_cast<std::uint8_t>(reply[3]);
  if (type == request.addressType) {
    FUZZ_CHECK(reply.substr(3) == bytes.substr(3, request.length - 3));
  } else {
    FUZZ_CHECK(request.addressType == 4 && type == 1);
    FUZZ_CHECK(bytes.substr(4, 12) == std::string_view("\0\0\0\0\0\0\0\0\0\0\xff\xff", 12));
  }
}

void checkRequest(std::string_view bytes) {
  const RequestParse parse = parseSocks5Request(bytes);
  const Socks5Request& request = parse.request;
  switch (parse.state) {
    case ParseState::kComplete: {
      FUZZ_CHECK(request.version == 5);
      FUZZ_CHECK(request.length >= 7 && request.length <= bytes.size());
      FUZZ_CHECK(!request.target.empty());
      // Only a name can be empty (the front end refuses it as a target).
      FUZZ_CHECK(!request.host.empty() || (request.addressType == 3 && request.length == 7));
      // What follows the request is not part of it.
      const RequestParse alone = parseSocks5Request(bytes.substr(0, request.length));
      FUZZ_CHECK(alone.state == ParseState::kComplete && alone.request.target == request.target);
      FUZZ_CHECK(parseSocks5Request(bytes.substr(0, request.length - 1)).state ==
                 ParseState::kNeedMore);
      if (request.addressType != 3) checkReplyCarries(request, bytes);
      break;
    }
    case ParseState::kNeedMore:
      FUZZ_CHECK(bytes.size() < kLongestRequest);
      break;
    case ParseState::kMalformed:
      FUZZ_CHECK(!parse.error.empty());
      break;
  }
}

void checkReply(std::string_view bytes) {
  // Callers pass IP literals; anything else must still give a well-formed reply.
  if (bytes.empty()) return;
  const auto code = static_cast<std::uint8_t>(bytes[0]);
  const std::string reply = NewReply(code, bytes.substr(1));
  FUZZ_CHECK(reply.size() == 10 || reply.size() == 22);
  FUZZ_CHECK(reply[0] == 5 && static_cast<std::uint8_t>(reply[1]) == code && reply[2] == 0);
  FUZZ_CHECK(reply[3] == (reply.size() == 10 ? 1 : 4));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = kiv::fuzz::asText(data, size);
  checkGreetingSniff(bytes);
  checkRequest(bytes);
  checkReply(bytes);
  return 0;
}
