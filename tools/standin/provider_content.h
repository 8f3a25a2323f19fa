#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "service_urls.h"

namespace kiv::standin {

enum class CdKeyOutcome { Redeemed, AlreadyUsed, Unknown };

struct CdKeyResult {
  CdKeyOutcome outcome = CdKeyOutcome::Unknown;
  std::int64_t ips = 0;
};

// What the account API tells every account alike: configuration, update offer, pop-up,
// bulletins, partners, and the CD keys it redeems. Defaults come from provider_defaults;
// tests and the admin route replace them. Thread-safe; getters return copies.
class ProviderContent {
 public:
  ProviderContent();

  // Replaces keys of the configuration answer (a JSON object); other keys keep their
  // defaults. Values are sent as given, so a test can also send a wrong type on purpose.
  void mergeConfig(const nlohmann::json& values);
  nlohmann::ordered_json config(const ServiceUrls& urls, std::int64_t now) const;
  nlohmann::ordered_json configOverrides() const;

  // Nothing: no update (the default).
  void setUpdateOffer(std::optional<nlohmann::ordered_json> update);
  std::optional<nlohmann::ordered_json> updateOffer() const;
  // Nothing: no pop-up (the default).
  void setAdvert(std::optional<nlohmann::ordered_json> advert);
  std::optional<nlohmann::ordered_json> advert() const;
  // Nothing: the default list.
  void setBulletins(std::optional<nlohmann::ordered_json> bulletins);
  nlohmann::ordered_json bulletins() const;
  void setPartners(std::optional<nlohmann::ordered_json> partners);
  nlohmann::ordered_json partners(const ServiceUrls& urls) const;

  void addCdKey(const std::string& key, std::int64_t ips);
  CdKeyResult redeemCdKey(std::string_view key);

 private:
  mutable std::mutex mutex_;
  nlohmann::ordered_json configOverrides_ = nlohmann::ordered_json::object();
  std::optional<nlohmann::ordered_json> update_;
  std::optional<nlohmann::ordered_json> advert_;
  std::optional<nlohmann::ordered_json> bulletins_;
  std::optional<nlohmann::ordered_json> partners_;
  std::map<std::string, std::int64_t, std::less<>> cdKeys_;
  std::set<std::string, std::less<>> usedCdKeys_;
};

}  // namespace kiv::standin
