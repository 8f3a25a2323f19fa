#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

// Plain settings of the stand-in that tests and the admin route change at run time.
namespace kiv::standin {

inline constexpr std::uint16_t kGatewayPort = 7777;
inline constexpr std::uint16_t kStaticHostPort = 6555;
inline constexpr std::size_t kDefaultRelayBufferSize = 64 * 1024;

// The account a standin program accepts when it is given none, so that a local run of the
// program can sign in at once.
inline constexpr const char* kDemoUser = "demo@kivproxy.example";
inline constexpr const char* kDemoPassword = "demo1234";

// What the update check offers.
enum class UpdateOffer { None, Optional, Forced };

struct Account {
  std::string user;
  std::string password;
  // The static-IP list tells the program whether the provider has checked who the customer
  // is; the program hides the static IPs until it has.
  bool identityVerified = true;
};

// One entry of the gateway list; "port" is text on the wire, as the provider sends it.
struct GatewayEntry {
  int id = 0;
  std::string ip;
  std::string port;
  std::string continents;
};

// What a gateway does wrong on purpose, for fault tests of the engine.
enum class GatewayFault {
  None,
  RefuseRequests,        // every request is answered with reply 5 (connection refused)
  ResetDuringHandshake,  // the connection is reset right after the greeting
  StallAfterGreeting,    // the greeting is never answered
  CloseRelayAfterBytes,  // the relay is closed after `relayBytes` bytes sent to the client
  RejectAuthentication,  // every user name and password is refused (status 1)
  GreetWithVersion5,     // a version-9 greeting is answered with version 5
  HoldGreeting,          // a greeting waits until the fault is changed, as a slow gateway
};

struct GatewayFaultSetting {
  GatewayFault mode = GatewayFault::None;
  std::uint64_t relayBytes = 0;  // for CloseRelayAfterBytes
};

enum class GatewayListFault {
  None,
  EmptyBody,        // an empty answer
  NotDecipherable,  // a body the cipher can't read
  NotJson,          // deciphers to a text that is not JSON
  CodeNotZero,      // deciphers to an envelope with code 1
  PortAsNumber,     // "port" written as a JSON number
};

enum class LineListFault {
  None,
  CodeMinusOne,    // {"code":-1,...} written without a blank after the colon
  EmptyData,       // code 0 with an empty list
  NotJson,         // a body that is not JSON
  RepeatedSerial,  // the second line repeats the first line's serial
  RateLimited,     // code -1 with a message that asks to come back later
};

// Values that replace those of one generated line, so that a test can ask for the shapes
// real lists hold: two lines on one address, a line without a region, a city with a "-", a
// serial that does not decipher.
struct LinePatch {
  std::optional<std::string> ip;
  std::optional<std::string> sn;  // as sent: a text the cipher can't read makes it undecipherable
  std::optional<std::string> city;
  std::optional<std::string> state;
  bool withoutRegion = false;  // the line has no "server_region" at all
};

struct LineListSettings {
  std::optional<int> fixedCount{};  // lines answered whatever "num" asks for
  int maxLines = 500;               // cap on "num"
  LineListFault fault = LineListFault::None;
  int delayMs = 0;  // the answer is held back this long
};

// Patches by a line's place in an answer (0 first); places beyond the answer are left out.
using LinePatches = std::map<int, LinePatch>;

// One user name and password received by a gateway or static host.
struct UpstreamLogin {
  std::string service;  // "gateway" or "static_host"
  std::size_t index = 0;
  int version = 0;  // 9 or 5
  std::string user;
  bool accepted = false;
};

}  // namespace kiv::standin
