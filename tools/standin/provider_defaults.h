#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "service_urls.h"

// What the provider answers when a test or the admin route has not said otherwise:
// realistic values that a local run of the program can show.
namespace kiv::standin {

// The service configuration, keys in the order the user interface's record writes them.
// Links into the stand-in (check page, location tables, price pictures) use `urls`.
nlohmann::ordered_json defaultServiceConfig(const ServiceUrls& urls, std::int64_t now);
nlohmann::ordered_json defaultBulletins();
// An update offer newer than any build: release notes in HTML, the download page, and
// "force_update" "true" or "false".
nlohmann::ordered_json updateOfferRecord(bool forced);
nlohmann::ordered_json defaultPartners(const ServiceUrls& urls);

// A CD key that every stand-in redeems once, and the IPs it adds.
inline constexpr const char* kDemoCdKey = "KIV-DEMO-0100";
inline constexpr std::int64_t kDemoCdKeyIps = 100;

}  // namespace kiv::standin
