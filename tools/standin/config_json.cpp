#include "config_json.h"

#include <array>
#include <stdexcept>
#include <string>
#include <utility>

#include "request_log.h"
#include "standin_controls.h"

namespace kiv::standin {
namespace {

// The size is part of each table's type and has to match its rows: too many rows do not compile,
// while too few leave entries with an empty name at the end. A new fault needs a row here, or it
// is reported as "none" and can't be set by name.
template <class Enum, std::size_t N>
using NameTable = std::array<std::pair<Enum, std::string_view>, N>;

constexpr NameTable<GatewayFault, 8> kGatewayFaultNames{{
    {GatewayFault::None, "none"},
    {GatewayFault::RefuseRequests, "refuse_requests"},
    {GatewayFault::ResetDuringHandshake, "reset_in_handshake"},
    {GatewayFault::StallAfterGreeting, "stall_after_greeting"},
    {GatewayFault::CloseRelayAfterBytes, "close_relay_after_bytes"},
    {GatewayFault::RejectAuthentication, "reject_auth"},
    {GatewayFault::GreetWithVersion5, "greet_with_version_5"},
    {GatewayFault::HoldGreeting, "hold_greeting"},
}};

constexpr NameTable<GatewayListFault, 6> kGatewayListFaultNames{{
    {GatewayListFault::None, "none"},
    {GatewayListFault::EmptyBody, "empty_body"},
    {GatewayListFault::NotDecipherable, "not_decipherable"},
    {GatewayListFault::NotJson, "not_json"},
    {GatewayListFault::CodeNotZero, "code_not_zero"},
    {GatewayListFault::PortAsNumber, "port_as_number"},
}};

constexpr NameTable<LineListFault, 6> kLineListFaultNames{{
    {LineListFault::None, "none"},
    {LineListFault::CodeMinusOne, "code_minus_one"},
    {LineListFault::RateLimited, "rate_limited"},
    {LineListFault::EmptyData, "empty_data"},
    {LineListFault::NotJson, "not_json"},
    {LineListFault::RepeatedSerial, "repeated_serial"},
}};

template <class Enum, std::size_t N>
std::string_view nameIn(const NameTable<Enum, N>& table, Enum value) {
  for (const auto& [entry, name] : table) {
    if (entry == value) return name;
  }
  return "none";
}

// Compares names exactly and leaves it to the caller to decide what an unknown one means;
// required() turns it into an error.
template <class Enum, std::size_t N>
std::optional<Enum> valueIn(const NameTable<Enum, N>& table, std::string_view name) {
  for (const auto& [entry, entryName] : table) {
    if (entryName == name) return entry;
  }
  return std::nullopt;
}

// The exception carries the name as it was sent, which the configuration route puts into its 400
// answer.
template <class Enum>
Enum required(std::optional<Enum> value, const std::string& name) {
  if (!value) throw std::invalid_argument("unknown fault mode \"" + name + "\"");
  return *value;
}

// Builds the setting afresh instead of changing the current one. Left-out fields fall back to mode
// "none", 0 bytes and gateway 0, so an empty object clears the fault of the first gateway.
void applyGatewayFault(const nlohmann::json& json, StandinControls& controls) {
  GatewayFaultSetting fault;
  const std::string mode = json.value("mode", "none");
  fault.mode = required(gatewayFaultNamed(mode), mode);
  fault.relayBytes = json.value("relay_bytes", std::uint64_t{0});
  controls.setGatewayFault(fault, json.value("gateway", std::size_t{0}));
}

void applyLineList(const nlohmann::json& json, StandinControls& controls) {
  // Starts from the current settings, so fields that are left out keep their values. They are
  // written back once at the end; a wrong type or unknown fault name throws before that and
  // changes none of them.
  auto settings = controls.lineListSettings();
  if (json.contains("count")) {
    const auto& count = json.at("count");
    // Three cases: a number fixes the count, null removes a fixed count, and a missing key leaves
    // it as it was.
    settings.fixedCount = count.is_null() ? std::nullopt : std::optional<int>(count.get<int>());
  }
  if (json.contains("max")) settings.maxLines = json.at("max").get<int>();
  if (json.contains("fault")) {
    const auto name = json.at("fault").get<std::string>();
    settings.fault = required(lineListFaultNamed(name), name);
  }
  if (json.contains("delay_ms")) settings.delayMs = json.at("delay_ms").get<int>();
  controls.setLineListSettings(settings);
}

void applyGatewayList(const nlohmann::json& json, StandinControls& controls) {
  if (json.contains("entries")) {
    // The new list replaces the old one as a whole, and only after each entry has been read; an
    // empty array empties it.
    std::vector<GatewayEntry> entries;
    for (const auto& entry : json.at("entries")) entries.push_back(gatewayEntryFromJson(entry));
    controls.setGatewayEntries(std::move(entries));
  }
  if (json.contains("fault")) {
    const auto name = json.at("fault").get<std::string>();
    controls.setGatewayListFault(required(gatewayListFaultNamed(name), name));
  }
}

}  // namespace

// The enum's type picks the table. The reverse functions below need separate names, as C++ can't
// overload on the return type alone.
std::string_view faultName(GatewayFault fault) { return nameIn(kGatewayFaultNames, fault); }
std::string_view faultName(GatewayListFault fault) { return nameIn(kGatewayListFaultNames, fault); }
std::string_view faultName(LineListFault fault) { return nameIn(kLineListFaultNames, fault); }

std::optional<GatewayFault> gatewayFaultNamed(std::string_view name) {
  return valueIn(kGatewayFaultNames, name);
}
std::optional<GatewayListFault> gatewayListFaultNamed(std::string_view name) {
  return valueIn(kGatewayListFaultNames, name);
}
std::optional<LineListFault> lineListFaultNamed(std::string_view name) {
  return valueIn(kLineListFaultNames, name);
}

GatewayEntry gatewayEntryFromJson(const nlohmann::json& json) {
  GatewayEntry entry;
  entry.id = json.value("id", 0);
  entry.ip = json.value("ip", "");
  // The port is the one required field; at() throws without it, while the others have defaults.
  const auto& port = json.at("port");
  // Both 7000 and "7000" end up as the text 7000. A string must not go through dump(), which would
  // keep its quotes.
  entry.port = port.is_string() ? port.get<std::string>() : port.dump();
  entry.continents = json.value("continents", "");
  return entry;
}

void applyConfig(const nlohmann::json& config, StandinControls& controls, RequestLog& log) {
  if (!config.is_object()) throw std::invalid_argument("the configuration must be a JSON object");
  if (config.contains("accounts")) {
    // Collected first and set in one call, so an entry without a user or password throws while the
    // old accounts are still in place. A left-out identity_verified counts as true.
    std::vector<Account> accounts;
    for (const auto& account : config.at("accounts")) {
      accounts.push_back({account.at("user").get<std::string>(),
                          account.at("password").get<std::string>(),
                          account.value("identity_verified", true)});
    }
    controls.setAccounts(std::move(accounts));
  }
  if (config.contains("allow_unauthenticated")) {
    controls.setAllowUnauthenticated(config.at("allow_unauthenticated").get<bool>());
  }
  if (config.contains("gateway_fault")) applyGatewayFault(config.at("gateway_fault"), controls);
  if (config.contains("gateway_list")) applyGatewayList(config.at("gateway_list"), controls);
  if (config.contains("line_list")) applyLineList(config.at("line_list"), controls);
  if (config.contains("ip_balance"))
    controls.setIpBalance(config.at("ip_balance").get<std::int64_t>());
  if (config.contains("flow_balance"))
    controls.setFlowBalance(config.at("flow_balance").get<std::int64_t>());
  // Clearing comes after the settings, so a request whose settings fail leaves the log and the
  // recorded logins untouched.
  if (config.value("clear_log", false)) log.clear();
  if (config.value("clear_upstream_logins", false)) controls.clearUpstreamLogins();
}

nlohmann::ordered_json configJson(const StandinControls& controls, std::size_t gatewayCount) {
  nlohmann::ordered_json json;
  // Set to an array before the loop so that an empty list is reported as [] and not as null.
  json["accounts"] = nlohmann::ordered_json::array();
  for (const auto& account : controls.accounts()) {
    json["accounts"].push_back({{"user", account.user},
                                {"password", account.password},
                                {"identity_verified", account.identityVerified}});
  }
  json["allow_unauthenticated"] = controls.allowUnauthenticated();
  // Reported as a list with one element per gateway, whereas applyConfig reads a single object
  // under "gateway_fault". Sending this answer back therefore leaves the gateway faults as they
  // are.
  json["gateway_faults"] = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < gatewayCount; ++i) {
    const auto fault = controls.gatewayFault(i);
    json["gateway_faults"].push_back(
        {{"gateway", i}, {"mode", faultName(fault.mode)}, {"relay_bytes", fault.relayBytes}});
  }
  auto entries = nlohmann::ordered_json::array();
  for (const auto& entry : controls.gatewayEntries()) {
    entries.push_back({{"id", entry.id},
                       {"ip", entry.ip},
                       {"port", entry.port},
                       {"continents", entry.continents}});
  }
  json["gateway_list"] = {{"entries", std::move(entries)},
                          {"fault", faultName(controls.gatewayListFault())}};
  const auto lineList = controls.lineListSettings();
  // Both branches are made JSON values explicitly, because an int and nullptr have no common type.
  // The null is what applyLineList reads as no fixed count, so this section can be sent back
  // unchanged.
  json["line_list"] = {{"count", lineList.fixedCount ? nlohmann::ordered_json(*lineList.fixedCount)
                                                     : nlohmann::ordered_json(nullptr)},
                       {"max", lineList.maxLines},
                       {"fault", faultName(lineList.fault)},
                       {"delay_ms", lineList.delayMs}};
  json["ip_balance"] = controls.ipBalance();
  json["flow_balance"] = controls.flowBalance();
  return json;
}

nlohmann::ordered_json upstreamLoginsJson(const StandinControls& controls) {
  auto logins = nlohmann::ordered_json::array();
  for (const auto& login : controls.upstreamLogins()) {
    logins.push_back({{"service", login.service},
                      {"index", login.index},
                      {"version", login.version},
                      {"user", login.user},
                      {"accepted", login.accepted}});
  }
  return logins;
}

}  // namespace kiv::standin
