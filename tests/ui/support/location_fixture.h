#pragma once

// Small stored location tables with the awkward cases of the real ones: a
// city name in three states of two countries, a state code that is also a
// country code, a country without ISPs or postal codes of its own, and a
// postal list for no country in particular.

#include "common/setting_keys.h"
#include "utils/local_storage.h"

namespace kiv::test {

inline constexpr char kFixtureAreaJson[] = R"([
  {"code": "US", "name": "United States", "state_list": [
    {"code": "TX", "name": "Texas", "city_list": [
      {"code": "dallas", "name": "dallas"}, {"code": "austin", "name": "austin"}]},
    {"code": "CA", "name": "California", "city_list": [
      {"code": "losangeles", "name": "losangeles"}, {"code": "springfield", "name": "springfield"}]},
    {"code": "IL", "name": "Illinois", "city_list": [
      {"code": "springfield", "name": "springfield"}, {"code": "chicago", "name": "chicago"}]}]},
  {"code": "CA", "name": "Canada", "state_list": [
    {"code": "ON", "name": "Ontario", "city_list": [
      {"code": "toronto", "name": "toronto"}, {"code": "springfield", "name": "springfield"}]},
    {"code": "BC", "name": "British Columbia", "city_list": [
      {"code": "vancouver", "name": "vancouver"}]}]},
  {"code": "JP", "name": "Japan", "state_list": [
    {"code": "13", "name": "Tokyo", "city_list": [{"code": "tokyo", "name": "tokyo"}]}]}
])";

inline constexpr char kFixtureIspJson[] = R"({
  "US": [{"code": "7922", "name": "Comcast"}, {"code": "7018", "name": "AT&T"}],
  "JP": [{"code": "2516", "name": "KDDI"}]
})";

inline constexpr char kFixturePostalJson[] = R"({
  "US": [{"name": "75001"}, {"name": "90001"}],
  "JP": [{"name": "100-0001"}],
  "__all__": [{"name": "ZZ1"}]
})";

inline void storeFixtureTables(ui::LocalStorage& storage) {
  storage.writeSetting(ui::setting::kAreaJson, QString::fromUtf8(kFixtureAreaJson));
  storage.writeSetting(ui::setting::kIspJson, QString::fromUtf8(kFixtureIspJson));
  storage.writeSetting(ui::setting::kPostalJson, QString::fromUtf8(kFixturePostalJson));
}

}  // namespace kiv::test
