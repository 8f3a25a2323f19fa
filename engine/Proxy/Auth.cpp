/*
 * Chooses the gateway and user name that a session uses upstream, makes the connection that
 * charges a binding, and fills the gateway slots from the fetched list. GetContinentsList()
 * fetches and deciphers the text, recordGatewayList() parses it and SetProxyServerRegion() stores
 * the addresses, which SessionGateway() later reads by billing type and region. Slots are written
 * under an exclusive gatewayLock and read under a shared one, and readers receive copies, so a
 * refresh can't change an address already handed out.
 */
#include "Proxy/Auth.h"

#include <boost/asio/this_coro.hpp>

#include <fmt/format.h>

#include "lib/tavrosk/tavrosk.h"
#include "lib/utils/functions.h"
#include "lib/utils/go_text.h"
#include "lib/utils/lenient_json.h"
#include "lib/utils/log.h"
#include "settings/runtime_settings.h"
#include "socks/client.h"

namespace kiv::engine::proxy {

void SetProxyServer(Auth& auth, const std::string& host, std::int64_t port) {
  std::unique_lock lock(auth.gatewayLock);
  if (auth.overrideOn) {
    auth.slots.ProxyServer = auth.overrideHost + ":" + std::to_string(auth.overridePort);
  } else {
    auth.slots.ProxyServer = host + ":" + std::to_string(port);
  }
}

void SetProxyServerRegion(Auth& auth, const std::string& ip, std::int64_t port,
                          const std::string& continents) {
  std::unique_lock lock(auth.gatewayLock);
  const std::string perIp = ip + ":" + std::to_string(port);
  // The list's port text may hold any 64-bit number: the traffic port after
  // the largest one wraps round rather than overflowing.
  const auto trafficPort = static_cast<std::int64_t>(static_cast<std::uint64_t>(port) + 1);
  // With port 7000 the per-IP slot gets ip:7000 and the traffic slot ip:7001.
  const std::string traffic = ip + ":" + std::to_string(trafficPort);
  // The codes "DE", "US" and "SG" stand for the EU, NA and AS slots; another code stores nothing
  // of its own.
  if (continents == "DE") {
    auth.slots.EUProxyServer = perIp;
    auth.slots.EUProxyServerFlow = traffic;
  } else if (continents == "US") {
    auth.slots.NAProxyServer = perIp;
    auth.slots.NAProxyServerFlow = traffic;
  } else if (continents == "SG") {
    auth.slots.ASProxyServer = perIp;
    auth.slots.ASProxyServerFlow = traffic;
  }
  // Runs after the list's values are stored and replaces all six region slots, whatever the
  // continent, so a refresh can't undo the override. The traffic slots take port 6666, not
  // overridePort.
  if (auth.overrideOn) {
    const std::string overridden = auth.overrideHost + ":" + std::to_string(auth.overridePort);
    const std::string overriddenFlow =
        auth.overrideHost + ":" + std::to_string(kTrafficOverridePort);
    auth.slots.EUProxyServer = auth.slots.NAProxyServer = auth.slots.ASProxyServer = overridden;
    auth.slots.EUProxyServerFlow = auth.slots.NAProxyServerFlow = auth.slots.ASProxyServerFlow =
        overriddenFlow;
  }
}

namespace {

// Must run with gatewayLock held, since it reads the slots by reference. A region whose slot is
// still empty, or a code other than these three, gets ProxyServer; there is no separate traffic
// default, so both lookups fall back to the same address.
std::string pick(const GatewaySlots& slots, const std::string& region, const std::string& eu,
                 const std::string& na, const std::string& as) {
  if (region == "DE" && !eu.empty()) return eu;
  if (region == "US" && !na.empty()) return na;
  if (region == "SG" && !as.empty()) return as;
  return slots.ProxyServer;
}

}  // namespace

std::string GetProxyServer(const Auth& auth, const std::string& region) {
  std::shared_lock lock(auth.gatewayLock);
  const auto& s = auth.slots;
  return pick(s, region, s.EUProxyServer, s.NAProxyServer, s.ASProxyServer);
}

std::string GetProxyServerFlow(const Auth& auth, const std::string& region) {
  std::shared_lock lock(auth.gatewayLock);
  const auto& s = auth.slots;
  return pick(s, region, s.EUProxyServerFlow, s.NAProxyServerFlow, s.ASProxyServerFlow);
}

std::string DefaultProxyServer(const Auth& auth) {
  std::shared_lock lock(auth.gatewayLock);
  return auth.slots.ProxyServer;
}

std::string SessionGateway(const Auth& auth, const Session& session) {
  return SessionGateway(auth, session.CheckType, session.ServerRegion);
}

std::string SessionGateway(const Auth& auth, std::int64_t checkType, const std::string& region) {
  if (checkType == 0) return GetProxyServer(auth, region);
  if (checkType == 1) return GetProxyServerFlow(auth, region);
  return {};
}

std::string UpstreamUserName(const std::string& user, const Session& s) {
  // Made for every proxied connection: the parts are appended where they
  // are, not copied into a list first.
  std::string name;
  name.reserve(192);
  name += user;
  // The hyphen is added even before an empty part, so each field keeps its place: user "u",
  // Country "US", an empty City and Sn "7" begin "u-US--7".
  auto text = [&name](std::string_view part) {
    name += '-';
    name += part;
  };
  auto number = [&text](std::int64_t value) {
    // The digits live in this local buffer, and text() copies them into the name before it goes.
    const fmt::format_int digits(value);
    text(std::string_view(digits.data(), digits.size()));
  };
  // The order is part of the format: these eight texts, four numbers, then Operator and PoolTag.
  for (const std::string* part :
       {&s.Country, &s.City, &s.Sn, &s.Server, &s.SessionId, &s.IpTime, &s.State, &s.ClientIp})
    text(*part);
  number(s.Type);
  number(s.FlowLimit);
  number(s.ExpiredTime);
  number(s.BindType);
  text(s.Operator);
  text(s.PoolTag);
  name += "-AUTH";
  return name;
}

// The session is taken by value, so the coroutine keeps its own copy across the awaits even if the
// port's entry is erased or replaced meanwhile.
boost::asio::awaitable<Status> refreshUserSn(Session session) {
  Auth& auth = state().auth;
  const std::string user = UpstreamUserName(auth.User, session);
  const std::string gateway = SessionGateway(auth, session);
  if (session.CheckType == 0) logLine("IP Authentication: " + gateway);
  if (session.CheckType == 1) logLine("Traffic Authentication: " + gateway);
  const auto dialer =
      socks::NewSocks5("tcp", gateway, socks::UsernamePassword{user, auth.Password});
  DescriptorLease descriptor;
  auto connection = co_await socks::Dial(dialer, "tcp", settings::ipInfoHost() + ":80", descriptor);
  if (!connection) {
    logLine("Dial error: " + connection.error());
    co_return Error{connection.error()};
  }
  boost::system::error_code ec;
  connection.value().close(ec);
  // A failed close makes the whole charge count as failed, although the connection had been
  // opened.
  if (ec) {
    logLine(ec.message());
    co_return Error{ec.message()};
  }
  co_return Status{};
}

// Gathers entries first and touches the slots only after the whole text has been read without an
// error, so one bad field leaves all slots as they were.
bool recordGatewayList(Auth& auth, const std::string& deciphered) {
  lenient::Json j;
  std::string parseError;
  if (!lenient::parse(deciphered, j, parseError) || !j.is_object()) return false;
  struct Entry {
    std::int64_t id = 0;
    std::string ip, port, continents;
  };
  // Starts at 0, so a text without a "code" field is treated like one with code 0.
  std::int64_t code = 0;
  std::vector<Entry> entries;
  lenient::Reader r;
  for (const auto& [key, value] : j.items()) {
    const std::string k = lenient::foldedKey(key);
    if (k == "code") {
      r.integer(value, code);
    } else if (k == "data") {
      // A null "data" is no error; it simply adds no entries.
      if (value.is_null()) continue;
      if (!value.is_array()) {
        r.fail();
        continue;
      }
      // Two different keys may fold to the same name; a later array then replaces the earlier one
      // instead of adding to it.
      entries.clear();
      for (const auto& item : value) {
        Entry entry;
        if (item.is_object()) {
          for (const auto& [field, v] : item.items()) {
            const std::string f = lenient::foldedKey(field);
            if (f == "id")
              r.integer(v, entry.id);
            else if (f == "ip")
              r.text(v, entry.ip);
            else if (f == "port")
              r.text(v, entry.port);
            else if (f == "continents")
              r.text(v, entry.continents);
          }
        } else if (!item.is_null()) {
          r.fail();
        }
        // A null item gives an empty entry, which is no error and whose continent matches no
        // region.
        entries.push_back(std::move(entry));
      }
    }
  }
  if (!r.ok() || code != 0) return false;
  // gatewayLock is taken afresh for each entry, so a reader in between may see one region updated
  // and the next not yet.
  for (const auto& entry : entries) {
    SetProxyServerRegion(auth, entry.ip, numberOrZero(entry.port), entry.continents);
  }
  return true;
}

boost::asio::awaitable<bool> GetContinentsList() {
  EngineState& s = state();
  auto body = co_await HttpGet(settings::accountApiUrl() + "/api/get_continents_list");
  std::string plain;
  std::string failure;
  if (!body) {
    failure = body.error();
  } else if (body.value().empty()) {
    failure = "<nil>";
  } else {
    plain = tavrosk::TkDecode(body.value(), settings::cipherKey());
    if (plain.empty()) failure = "<nil>";
  }
  // A failed fetch, an empty body and an empty deciphered text all end here and leave a note in
  // errorRecord. A text that recordGatewayList() refuses returns false without one; the refresher
  // retries soon in both cases.
  if (!failure.empty()) {
    {
      std::lock_guard lock(s.errorLock);
      s.errorRecord["error"] = "Get country resource error";
    }
    printLine("Get country resource error: " + failure);
    co_return false;
  }
  co_return recordGatewayList(s.auth, plain);
}

}  // namespace kiv::engine::proxy
