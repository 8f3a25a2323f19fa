#pragma once

#include <array>
#include <cstdint>
#include <string>

// Bytes of the SOCKS5 message layout, shared by standard SOCKS5 and the gateway's
// version-9 variant (which differs only in the version byte).
namespace kiv::standin::socks {

inline constexpr std::uint8_t kGatewayVersion = 9;
inline constexpr std::uint8_t kStandardVersion = 5;
inline constexpr std::uint8_t kPasswordAuthVersion = 1;

inline constexpr std::uint8_t kMethodNone = 0;
inline constexpr std::uint8_t kMethodPassword = 2;
inline constexpr std::uint8_t kMethodNoneAcceptable = 0xFF;

inline constexpr std::uint8_t kCommandConnect = 1;

inline constexpr std::uint8_t kAddressIpv4 = 1;
inline constexpr std::uint8_t kAddressName = 3;
inline constexpr std::uint8_t kAddressIpv6 = 4;

inline constexpr std::uint8_t kAuthSucceeded = 0;
inline constexpr std::uint8_t kAuthFailed = 1;

enum Reply : std::uint8_t {
  kSucceeded = 0,
  kGeneralFailure = 1,
  kNotAllowed = 2,
  kNetworkUnreachable = 3,
  kHostUnreachable = 4,
  kConnectionRefused = 5,
  kCommandNotSupported = 7,
  kAddressTypeNotSupported = 8,
};

// The target of a request: an IP literal (types 1 and 4) or a name (type 3).
struct Target {
  std::uint8_t addressType = 0;
  std::string host;
  std::uint16_t port = 0;

  std::string text() const;
};

// A reply with the bound address 0.0.0.0:0, which every client accepts.
std::array<std::uint8_t, 10> replyBytes(std::uint8_t version, std::uint8_t reply);

}  // namespace kiv::standin::socks
