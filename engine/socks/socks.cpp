/*
 * Turns SOCKS5 bytes into a request and builds reply bytes, with no I/O and no state kept between
 * calls. The caller collects input and parses it again from the first byte until the state is no
 * longer kNeedMore, then drops `length` bytes. A reply is built from a code and an address text,
 * and the greeting check stands apart from both.
 */
#include "socks/socks.h"

#include <boost/asio/ip/address.hpp>

#include <fmt/format.h>

#include "lib/utils/go_text.h"
#include "lib/utils/host_port.h"

namespace kiv::engine::socks {
namespace asio = boost::asio;

RequestParse parseSocks5Request(std::string_view bytes) {
  RequestParse parse;
  // Returning early leaves the state at its default, kNeedMore. The request may then be partly
  // filled, so its fields count only with kComplete.
  if (bytes.size() < 4) return parse;
  // char may be signed: without the cast, a byte such as 200 would turn negative and spoil lengths
  // and ports.
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  Socks5Request& r = parse.request;
  r.version = byte(0);
  r.command = byte(1);
  r.reserved = byte(2);
  r.addressType = byte(3);
  if (r.version != 5) {
    parse.state = ParseState::kMalformed;
    parse.error = "sosck version supported";
    return parse;
  }
  // Index just past the address, where the two port bytes start.
  std::size_t addressEnd = 0;
  switch (r.addressType) {
    case 1: {
      addressEnd = 4 + 4;
      // An IPv4 request is complete at 10 bytes: 4 of head, 4 of address, 2 of port.
      if (bytes.size() < addressEnd + 2) return parse;
      // Written here rather than by inet_ntop, which formats through printf:
      // every proxied connection comes this way.
      for (std::size_t i = 4; i < 8; ++i) {
        const fmt::format_int octet(byte(i));
        if (i > 4) r.host += '.';
        r.host.append(octet.data(), octet.size());
      }
      break;
    }
    case 3: {
      if (bytes.size() < 5) return parse;
      // An empty name is read like any other; the front end refuses the
      // target, as it does every target that can't exist.
      const std::size_t nameLength = byte(4);
      // For "example.com" the length byte is 11, so the address ends at 16 and the request takes
      // 18 bytes.
      addressEnd = 5 + nameLength;
      if (bytes.size() < addressEnd + 2) return parse;
      r.host = std::string(bytes.substr(5, nameLength));
      break;
    }
    case 4: {
      addressEnd = 4 + 16;
      if (bytes.size() < addressEnd + 2) return parse;
      asio::ip::address_v6::bytes_type v6;
      for (std::size_t i = 0; i < 16; ++i) v6[i] = byte(4 + i);
      r.host = asio::ip::address_v6(v6).to_string();
      break;
    }
    default:
      parse.state = ParseState::kMalformed;
      parse.error =
          "read req data fail,ERR: unsupported address type " + std::to_string(r.addressType);
      return parse;
  }
  const unsigned port = (byte(addressEnd) << 8) | byte(addressEnd + 1);
  const fmt::format_int portText(port);
  r.port.assign(portText.data(), portText.size());
  r.target = joinHostPort(r.host, r.port);
  r.length = addressEnd + 2;
  parse.state = ParseState::kComplete;
  return parse;
}

std::string NewReply(std::uint8_t code, std::string_view address) {
  std::string reply;
  reply += static_cast<char>(5);
  reply += static_cast<char>(code);
  reply += static_cast<char>(0);
  std::string host = "0.0.0.0";
  unsigned port = 0;
  if (auto split = splitHostPort(address)) {
    host = split.value().host;
    port = static_cast<unsigned>(numberOrZero(split.value().port)) & 0xffff;
  }
  boost::system::error_code ec;
  auto ip = asio::ip::make_address(host, ec);
  if (ec) ip = asio::ip::address_v4::any();
  if (ip.is_v6() && ip.to_v6().is_v4_mapped())
    ip = asio::ip::make_address_v4(asio::ip::v4_mapped, ip.to_v6());
  if (ip.is_v4()) {
    reply += static_cast<char>(1);
    for (auto b : ip.to_v4().to_bytes()) reply += static_cast<char>(b);
  } else {
    reply += static_cast<char>(4);
    for (auto b : ip.to_v6().to_bytes()) reply += static_cast<char>(b);
  }
  reply += static_cast<char>((port >> 8) & 0xff);
  reply += static_cast<char>(port & 0xff);
  return reply;
}

bool isSocks5Greeting(std::string_view bytes) {
  // The size test comes first, so both indexed bytes exist. 5, 1, 0 passes, as 1 + 2 is 3 bytes;
  // one more byte behind it makes the answer false.
  if (bytes.size() <= 2 || static_cast<std::uint8_t>(bytes[0]) != 5) return false;
  const auto methods = static_cast<std::uint8_t>(bytes[1]);
  return methods != 0 && methods != 255 && bytes.size() == methods + 2u;
}

}  // namespace kiv::engine::socks
