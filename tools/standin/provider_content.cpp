/*
 * Stores replacements for the default answers and combines the two when an answer is read, so
 * defaults that depend on the URLs or the time are built at each call. One mutex guards all stored
 * values. A redeemed CD key stays in the key map and is also entered in a used set, which tells a
 * used key from an unknown one.
 */
#include "provider_content.h"

#include <stdexcept>

#include "provider_defaults.h"

namespace kiv::standin {

ProviderContent::ProviderContent() { cdKeys_[kDemoCdKey] = kDemoCdKeyIps; }

void ProviderContent::mergeConfig(const nlohmann::json& values) {
  if (!values.is_object()) throw std::invalid_argument("\"service_config\" must be an object");
  std::lock_guard lock(mutex_);
  // Only top-level keys are merged: an object given here replaces the whole default object of that
  // key. Repeated calls add up, and a null value is sent as null; it doesn't restore the default.
  for (const auto& [key, value] : values.items()) configOverrides_[key] = value;
}

nlohmann::ordered_json ProviderContent::config(const ServiceUrls& urls, std::int64_t now) const {
  // Built before locking, as it reads no member. The overrides come second so that they win.
  auto config = defaultServiceConfig(urls, now);
  std::lock_guard lock(mutex_);
  for (const auto& [key, value] : configOverrides_.items()) config[key] = value;
  return config;
}

nlohmann::ordered_json ProviderContent::configOverrides() const {
  std::lock_guard lock(mutex_);
  return configOverrides_;
}

void ProviderContent::setUpdateOffer(std::optional<nlohmann::ordered_json> update) {
  std::lock_guard lock(mutex_);
  update_ = std::move(update);
}

std::optional<nlohmann::ordered_json> ProviderContent::updateOffer() const {
  std::lock_guard lock(mutex_);
  return update_;
}

void ProviderContent::setAdvert(std::optional<nlohmann::ordered_json> advert) {
  std::lock_guard lock(mutex_);
  advert_ = std::move(advert);
}

std::optional<nlohmann::ordered_json> ProviderContent::advert() const {
  std::lock_guard lock(mutex_);
  return advert_;
}

void ProviderContent::setBulletins(std::optional<nlohmann::ordered_json> bulletins) {
  std::lock_guard lock(mutex_);
  bulletins_ = std::move(bulletins);
}

nlohmann::ordered_json ProviderContent::bulletins() const {
  std::lock_guard lock(mutex_);
  // An empty list that was set is sent as it is; only an unset value brings the defaults back.
  return bulletins_ ? *bulletins_ : defaultBulletins();
}

void ProviderContent::setPartners(std::optional<nlohmann::ordered_json> partners) {
  std::lock_guard lock(mutex_);
  partners_ = std::move(partners);
}

nlohmann::ordered_json ProviderContent::partners(const ServiceUrls& urls) const {
  std::lock_guard lock(mutex_);
  return partners_ ? *partners_ : defaultPartners(urls);
}

void ProviderContent::addCdKey(const std::string& key, std::int64_t ips) {
  std::lock_guard lock(mutex_);
  cdKeys_[key] = ips;
  // Adding a key again also clears its used mark, so it can be redeemed once more for the new
  // amount.
  if (const auto used = usedCdKeys_.find(key); used != usedCdKeys_.end()) usedCdKeys_.erase(used);
}

CdKeyResult ProviderContent::redeemCdKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  const auto found = cdKeys_.find(key);
  if (found == cdKeys_.end()) return {CdKeyOutcome::Unknown, 0};
  // The insertion tests and marks the key in one step under the lock, so of two simultaneous calls
  // just one redeems it.
  if (!usedCdKeys_.emplace(found->first).second) return {CdKeyOutcome::AlreadyUsed, 0};
  return {CdKeyOutcome::Redeemed, found->second};
}

}  // namespace kiv::standin
