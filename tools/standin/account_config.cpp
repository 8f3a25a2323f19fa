/*
 * Applies a JSON configuration object to an account's content, sessions, reply faults and user
 * lists, and reports some of those settings back as JSON. Sections are taken one after another in
 * a fixed order, and values are converted and checked as each is reached. An exception therefore
 * leaves the sections before it applied and those after it untouched.
 */
#include "account_config.h"

#include <optional>
#include <stdexcept>

#include "account_state.h"
#include "provider_defaults.h"

namespace kiv::standin {
namespace {

// An object, or nothing for null.
std::optional<nlohmann::ordered_json> recordOrNone(const nlohmann::json& value) {
  if (value.is_null()) return std::nullopt;
  // Lists pass as well as objects, because bulletins and partners come through here too.
  if (!value.is_object() && !value.is_array()) {
    throw std::invalid_argument("expected an object, a list or null, not " + value.dump());
  }
  // The two JSON types differ in how they store keys, so the value is converted by way of its
  // text. The keys arrive in the sorted order of the source type, not in the order they were sent.
  return nlohmann::ordered_json::parse(value.dump());
}

nlohmann::ordered_json orNull(const std::optional<nlohmann::ordered_json>& value) {
  return value ? *value : nlohmann::ordered_json(nullptr);
}

// An update offer: a record, null for none, or "optional" or "forced" for the stand-in's own.
std::optional<nlohmann::ordered_json> updateOffer(const nlohmann::json& value) {
  // Strings are handled first because recordOrNone rejects them; any word but the two known ones
  // throws.
  if (value.is_string()) {
    const auto kind = value.get<std::string>();
    if (kind != "optional" && kind != "forced") {
      throw std::invalid_argument(
          "\"update_offer\" must be \"optional\", \"forced\", an object or null");
    }
    return updateOfferRecord(kind == "forced");
  }
  return recordOrNone(value);
}

// {"/api/feedback": {"code": 5, "msg": "...", "status": 200}, "/api/bulletin": null}
void applyFaults(const nlohmann::json& faults, ReplyFaults& replies) {
  for (const auto& [path, fault] : faults.items()) {
    if (fault.is_null()) {
      replies.clear(path);
      continue;
    }
    // Only "code" is required. {"code": 5} becomes {"code": 5, "msg": "", "data": null} with HTTP
    // status 200.
    const nlohmann::ordered_json envelope{
        {"code", fault.at("code").get<int>()}, {"msg", fault.value("msg", "")}, {"data", nullptr}};
    replies.set(path, HttpReply::json(envelope, fault.value("status", 200u)));
  }
}

}  // namespace

void applyAccountConfig(const nlohmann::json& config, AccountState& account) {
  auto& content = account.content;
  if (config.contains("service_config")) content.mergeConfig(config.at("service_config"));
  if (config.contains("update_offer"))
    content.setUpdateOffer(updateOffer(config.at("update_offer")));
  if (config.contains("advert")) content.setAdvert(recordOrNone(config.at("advert")));
  if (config.contains("bulletins")) content.setBulletins(recordOrNone(config.at("bulletins")));
  if (config.contains("partners")) content.setPartners(recordOrNone(config.at("partners")));
  if (config.contains("cd_keys")) {
    for (const auto& key : config.at("cd_keys")) {
      content.addCdKey(key.at("cdk").get<std::string>(), key.at("ips").get<std::int64_t>());
    }
  }
  if (config.contains("browser_sign_in")) {
    const auto& signIn = config.at("browser_sign_in");
    account.sessions.markDeviceSignedIn(signIn.at("device").get<std::string>(),
                                        signIn.at("user").get<std::string>());
  }
  if (config.contains("faults")) applyFaults(config.at("faults"), account.faults);
  // A false value acts like an absent key.
  if (config.value("clear_user_lists", false)) account.lists.clear();
}

nlohmann::ordered_json accountConfigJson(const AccountState& account) {
  const auto& content = account.content;
  return {{"service_config", content.configOverrides()},
          {"update_offer", orNull(content.updateOffer())},
          {"advert", orNull(content.advert())}};
}

}  // namespace kiv::standin
