#pragma once

#include <nlohmann/json.hpp>

namespace kiv::standin {

struct AccountState;

// Applies the account API's part of a configuration object (the admin route's other keys
// are config_json's); keys that are absent leave their setting alone:
//   {"service_config": {"flush_today": 30, "effective_time": "3600"},   merged into /api/config
//    "update_offer": {"version": 200, "show_version": "2.0.0", ...},    or null: no update,
//                    or "optional" / "forced": the stand-in's own offer
//    "faults": {"/api/feedback": {"code": 5, "msg": "...", "status": 200},
//               "/api/bulletin": null},      a path answers this instead (null: its own again)
//    "advert": {"id": 3, "img": "...", ...},                            or null: no pop-up
//    "bulletins": [{"id": 1, "title": "...", ...}],                     or null: the default
//    "partners": [{"id": 1, "name": "...", ...}],                       or null: the default
//    "cd_keys": [{"cdk": "KEY-1", "ips": 10}],
//    "browser_sign_in": {"device": "uuid", "user": "alice"},  the device's next poll signs in
//    "clear_user_lists": true}                                 forgets today lists, favourites
// Throws nlohmann::json errors for values of the wrong type and std::invalid_argument for a
// "service_config" that is not an object.
void applyAccountConfig(const nlohmann::json& config, AccountState& account);

// The settings above that are not defaults, as {"service_config": ..., "update_offer": ...,
// "advert": ...}.
nlohmann::ordered_json accountConfigJson(const AccountState& account);

}  // namespace kiv::standin
