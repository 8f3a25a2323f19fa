/*
 * Turns the program's arguments into StandinOptions. Small parsers each check one kind of value
 * and throw std::invalid_argument with the flag's name, and parseCommandLine walks the arguments
 * once and hands each value to the right one. API ports start from the build's URLs before the
 * walk, while the default gateway and demo account are filled in after it, when it is known that
 * none were given.
 */
#include "command_line.h"

#include <charconv>
#include <stdexcept>
#include <string_view>

#include "config_json.h"
#include "settings/runtime_settings.h"

namespace kiv::standin {
namespace {

// Takes the whole text or throws. from_chars accepts no leading space or plus sign, and reports a
// value outside the range of Number as an error: as a 16-bit port, "70000" is refused just like
// "70x", where parsing stops before the end.
template <class Number>
Number parseNumber(std::string_view text, std::string_view flag) {
  Number value{};
  const auto* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) {
    throw std::invalid_argument(std::string(flag) + ": \"" + std::string(text) +
                                "\" is not a number");
  }
  return value;
}

// "host:port", "[v6]:port", or "host" with the default port.
ServiceAddress parseAddress(std::string_view text, std::uint16_t defaultPort,
                            std::string_view flag) {
  ServiceAddress address;
  address.port = defaultPort;
  // Brackets keep the colons of an IPv6 address apart from the one before the port. In
  // "[::1]:7000" the bracket closes at index 4, the host is "::1" and the port is read from index
  // 6; "[::1]" alone keeps the default port.
  if (text.starts_with("[")) {
    const auto close = text.find(']');
    if (close == std::string_view::npos)
      throw std::invalid_argument(std::string(flag) + ": bad address");
    address.host = std::string(text.substr(1, close - 1));
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') throw std::invalid_argument(std::string(flag) + ": bad address");
      address.port = parseNumber<std::uint16_t>(text.substr(close + 2), flag);
    }
    return address;
  }
  // Without brackets the last colon separates the port, so an IPv6 address has to be written in
  // brackets or its last group would be read as a port.
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    address.host = std::string(text);
  } else {
    address.host = std::string(text.substr(0, colon));
    address.port = parseNumber<std::uint16_t>(text.substr(colon + 1), flag);
  }
  // ":7000" therefore means port 7000 on loopback.
  if (address.host.empty()) address.host = "127.0.0.1";
  return address;
}

// "user:password"; the password may contain ":".
Account parseAccount(std::string_view text) {
  // Splits at the first colon: "bob:a:b" gives user "bob" and password "a:b". An empty user is
  // refused, but "bob:" passes with an empty password.
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) {
    throw std::invalid_argument("--account: expected USER:PASSWORD");
  }
  return {std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
}

// "ID,IP,PORT,CONTINENTS", e.g. "1,127.0.0.1,7000,US".
GatewayEntry parseGatewayEntry(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto comma = std::min(text.find(',', start), text.size());
    parts.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  if (parts.size() != 4)
    throw std::invalid_argument("--gateway-entry: expected ID,IP,PORT,CONTINENTS");
  // Only the ID is checked as a number; the port stays text, as GatewayEntry holds it.
  return {parseNumber<int>(parts[0], "--gateway-entry"), parts[1], parts[2], parts[3]};
}

// The port of a base URL such as "http://127.0.0.1:17080", so that a plain local run
// serves where the build's settings point; 0 when it has none.
std::uint16_t portOfUrl(const std::string& url) {
  const auto scheme = url.find("://");
  const auto hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  const auto pathStart = std::min(url.find('/', hostStart), url.size());
  const auto authority = std::string_view(url).substr(hostStart, pathStart - hostStart);
  const auto colon = authority.rfind(':');
  // An authority that ends in a bracket, such as "[::1]", has colons only within the address and
  // so no port.
  if (colon == std::string_view::npos || authority.ends_with("]")) return 0;
  std::uint16_t port = 0;
  const auto digits = authority.substr(colon + 1);
  const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // Digits followed by other characters, or a number above 65535, count as no port; unlike
  // parseNumber, this does not throw.
  return error == std::errc() && stop == digits.data() + digits.size() ? port : 0;
}

// The match is exact, letter case included.
UpdateOffer parseUpdateOffer(std::string_view text) {
  if (text == "none") return UpdateOffer::None;
  if (text == "optional") return UpdateOffer::Optional;
  if (text == "forced") return UpdateOffer::Forced;
  throw std::invalid_argument("--update: expected none, optional or forced");
}

}  // namespace

// The defaults in this text are written out by hand, not taken from the constants, so a changed
// default or flag must be changed here as well.
std::string usageText() {
  return R"(standin: the provider's services on loopback, for tests, benchmarks and local runs.

  --gateway HOST[:PORT]        a gateway (repeatable; the first is the default gateway;
                               default 127.0.0.1:7777; port 0: ephemeral)
  --static HOST[:PORT]         a static-IP SOCKS5 host (repeatable; port 6555 by default)
  --account-api HOST:PORT      the account API (default: the build's account API port)
  --line-api HOST:PORT         the line-resource API (default: the build's line API port)
  --account USER:PASSWORD      an account (repeatable; without any, the demo account
                               demo@kivproxy.example:demo1234)
  --gateway-entry ID,IP,PORT,CONTINENTS
                               an entry of the gateway list (repeatable)
  --tls-cert FILE --tls-key FILE
                               serve the account API over HTTPS with this PEM pair
  --log FILE                   append every request as a JSON line to FILE
  --threads N                  io threads (default: one per hardware thread)
  --relay-buffer-kib N         bytes each relay direction reads at once, in KiB (default 64)
  --ipinfo-host NAME           the IP-information host the gateway answers itself
  --allow-unauthenticated      let version-5 clients in without a user name
  --ip-balance N               the IP balance a new account starts with (default 1000)
  --flow-balance N             the traffic balance a new account starts with (default 50)
  --state-dir DIR              keep each account's day (balances, today list, favourites)
                               in DIR/state.json from one run to the next; without it every
                               run starts afresh
  --max-lines N                cap on the lines of one line-list answer (default 500)
  --update none|optional|forced
                               what the update check offers (default none)
  --help                       this text

Only loopback addresses are accepted. On start one JSON line on standard output tells the
bound ports: {"event":"ready","gateways":[{"address":..,"port":..}],"static_hosts":[..],
"account_api":{..,"url":..},"line_api":{..,"url":..}}. SIGINT or SIGTERM stops it.
)";
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  auto& options = result.options;
  // Any preset gateway is removed first, so that the gateways named by flags are the whole list
  // and the first of them is the default one.
  options.gateways.clear();
  options.accountApi.port = portOfUrl(settings::accountApiUrl());
  options.lineApi.port = portOfUrl(settings::lineApiUrl());

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& flag = arguments[i];
    // Moves the loop's index on to the value, so the next round starts after it. Each branch must
    // call it just once; flag still refers to the flag itself, since it is bound to that element
    // and not to the index. Whatever follows is taken as the value, even if it begins with "--".
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw std::invalid_argument(flag + " needs a value");
      return arguments[++i];
    };
    if (flag == "--help" || flag == "-h") {
      // Parsing goes on after this, so a malformed flag later on still throws.
      result.help = true;
    } else if (flag == "--gateway") {
      options.gateways.push_back(parseAddress(value(), kGatewayPort, flag));
    } else if (flag == "--static") {
      options.staticHosts.push_back(parseAddress(value(), kStaticHostPort, flag));
    } else if (flag == "--account-api") {
      // The address is replaced as a whole: a value without a port gives port 0, not the port from
      // the build's URL.
      options.accountApi = parseAddress(value(), 0, flag);
    } else if (flag == "--line-api") {
      options.lineApi = parseAddress(value(), 0, flag);
    } else if (flag == "--account") {
      options.accounts.push_back(parseAccount(value()));
    } else if (flag == "--gateway-entry") {
      options.gatewayEntries.push_back(parseGatewayEntry(value()));
    } else if (flag == "--tls-cert") {
      options.tlsCertificateFile = value();
    } else if (flag == "--tls-key") {
      options.tlsKeyFile = value();
    } else if (flag == "--log") {
      options.logFile = value();
    } else if (flag == "--threads") {
      options.threads = parseNumber<std::size_t>(value(), flag);
    } else if (flag == "--relay-buffer-kib") {
      // Given in KiB and stored in bytes: 64 becomes 65536. Zero is refused because a relay could
      // read nothing into an empty buffer.
      options.relayBufferSize = parseNumber<std::size_t>(value(), flag) * 1024;
      if (options.relayBufferSize == 0) throw std::invalid_argument(flag + " must be at least 1");
    } else if (flag == "--ipinfo-host") {
      options.ipInfoHost = value();
    } else if (flag == "--allow-unauthenticated") {
      options.allowUnauthenticated = true;
    } else if (flag == "--ip-balance") {
      options.ipBalance = parseNumber<std::int64_t>(value(), flag);
    } else if (flag == "--flow-balance") {
      options.flowBalance = parseNumber<std::int64_t>(value(), flag);
    } else if (flag == "--max-lines") {
      options.lineList.maxLines = parseNumber<int>(value(), flag);
    } else if (flag == "--state-dir") {
      options.stateDir = value();
    } else if (flag == "--update") {
      options.updateOffer = parseUpdateOffer(value());
    } else {
      throw std::invalid_argument("unknown flag " + flag + " (see --help)");
    }
  }
  if (options.gateways.empty()) options.gateways.push_back({"127.0.0.1", kGatewayPort});
  if (options.accounts.empty()) options.accounts.push_back({kDemoUser, kDemoPassword});
  return result;
}

}  // namespace kiv::standin
