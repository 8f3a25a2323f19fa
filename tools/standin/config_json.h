#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "standin_types.h"

namespace kiv::standin {

class RequestLog;
class StandinControls;

// Fault modes by the names the admin route and the command line use ("none",
// "refuse_requests", ...).
std::string_view faultName(GatewayFault fault);
std::string_view faultName(GatewayListFault fault);
std::string_view faultName(LineListFault fault);
std::optional<GatewayFault> gatewayFaultNamed(std::string_view name);
std::optional<GatewayListFault> gatewayListFaultNamed(std::string_view name);
std::optional<LineListFault> lineListFaultNamed(std::string_view name);

// Applies a configuration object; keys that are absent leave their setting alone:
//   {"accounts": [{"user": "u", "password": "p", "identity_verified": true}],
//                 ("identity_verified" may be left out: verified)
//    "allow_unauthenticated": false,
//    "gateway_fault": {"gateway": 0, "mode": "close_relay_after_bytes", "relay_bytes": 100},
//    "gateway_list": {"entries": [{"id": 1, "ip": "127.0.0.1", "port": "7000",
//                                  "continents": "US"}], "fault": "none"},
//    "line_list": {"count": 3, "max": 500, "fault": "none", "delay_ms": 0},
//    "ip_balance": 100, "flow_balance": 50, "clear_log": true, "clear_upstream_logins": true}
// ("count": null returns to answering "num" lines). Throws std::invalid_argument for an
// unknown fault name and nlohmann::json errors for values of the wrong type.
void applyConfig(const nlohmann::json& config, StandinControls& controls, RequestLog& log);

// The current settings in the same form.
nlohmann::ordered_json configJson(const StandinControls& controls, std::size_t gatewayCount);

GatewayEntry gatewayEntryFromJson(const nlohmann::json& json);
nlohmann::ordered_json upstreamLoginsJson(const StandinControls& controls);

}  // namespace kiv::standin
