/*
 * Splits, joins and checks "host:port" addresses, with IPv6 hosts in brackets. impossibleTarget()
 * chains the checks: it splits the address, parses the port and then looks at the host, and
 * returns the first reason for a refusal or an empty text when there is none. Splitting looks at
 * the layout only, so a host or port it returns may be empty or meaningless.
 */
#include "lib/utils/host_port.h"

#include "lib/utils/go_text.h"

namespace kiv::engine {
namespace {

Error addressError(std::string_view address, std::string_view why) {
  return Error{"address " + std::string(address) + ": " + std::string(why)};
}

}  // namespace

Result<HostPort> splitHostPort(std::string_view address) {
  // The last colon is the one before the port; a further colon is accepted only inside brackets.
  const std::size_t colon = address.rfind(':');
  if (colon == std::string_view::npos) return addressError(address, "missing port in address");
  std::string_view host;
  if (!address.empty() && address[0] == '[') {
    const std::size_t end = address.find(']');
    if (end == std::string_view::npos) return addressError(address, "missing ']' in address");
    if (end + 1 == address.size()) return addressError(address, "missing port in address");
    // The closing bracket must stand right before the last colon. In "[::1]:80" they are at 4 and
    // 5. "[::1]:80:90" has a later colon, so it has too many; "[::1]80" has its last colon inside
    // the brackets, so its port is missing.
    if (end + 1 != colon) {
      if (address[end + 1] == ':') return addressError(address, "too many colons in address");
      return addressError(address, "missing port in address");
    }
    host = address.substr(1, end - 1);
    if (host.find('[') != std::string_view::npos ||
        address.substr(end + 1).find(']') != std::string_view::npos) {
      return addressError(address, "unexpected ']' in address");
    }
  } else {
    host = address.substr(0, colon);
    if (host.find(':') != std::string_view::npos)
      return addressError(address, "too many colons in address");
    if (host.find('[') != std::string_view::npos)
      return addressError(address, "unexpected '[' in address");
    if (host.find(']') != std::string_view::npos)
      return addressError(address, "unexpected ']' in address");
  }
  // The port is passed on unchecked: "host:" gives an empty one, which parsePortNumber() refuses.
  return HostPort{std::string(host), std::string(address.substr(colon + 1))};
}

std::string joinHostPort(std::string_view host, std::string_view port) {
  // A colon in the host marks an IPv6 address, which needs brackets to keep its colons apart from
  // the port's. The host must come without brackets, or "[::1]" would get a second pair.
  const bool bracketed = host.find(':') != std::string_view::npos;
  std::string joined;
  joined.reserve(host.size() + port.size() + 3);
  if (bracketed) joined += '[';
  joined += host;
  if (bracketed) joined += ']';
  joined += ':';
  joined += port;
  return joined;
}

Result<int> parsePortNumber(std::string_view port) {
  const auto number = parseDecimal(port);
  // A number too large for int64 also gives nothing here, so it is reported as invalid syntax and
  // not as out of range. A leading "+" is accepted: "+80" is port 80.
  if (!number) {
    return Error{"strconv.Atoi: parsing " + quoteText(port) + ": invalid syntax"};
  }
  if (*number < 1 || *number > 0xffff) {
    return Error{"port number out of range " + std::string(port)};
  }
  return static_cast<int>(*number);
}

std::string impossibleTarget(std::string_view address) {
  // The longest name the resolver and the SOCKS address field can carry.
  constexpr std::size_t kLongestHostName = 255;
  auto split = splitHostPort(address);
  if (!split) return "invalid target: " + split.error();
  const HostPort& target = split.value();
  if (auto port = parsePortNumber(target.port); !port) return "invalid target: " + port.error();
  // An address such as ":80" splits without error, so the empty host has to be caught here.
  if (target.host.empty()) return "invalid target: empty host";
  if (target.host.size() > kLongestHostName) {
    return "invalid target: host name longer than 255 bytes";
  }
  return {};
}

boost::asio::ip::address parseIpAddress(const std::string& text, boost::system::error_code& ec) {
  // IPv4 is tried first because make_address() tries IPv6 before it. When this try fails, the
  // second call overwrites ec, so the caller sees only the final outcome.
  const auto v4 = boost::asio::ip::make_address_v4(text, ec);
  if (!ec) return v4;
  return boost::asio::ip::make_address(text, ec);
}

}  // namespace kiv::engine
