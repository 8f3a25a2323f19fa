/*
 * Builds the area, postal code and ISP tables anew at each call from constant arrays. The country
 * list drives the areas and gives the other two tables their keys, which the city and ISP rows
 * then fill by country code. A new place therefore needs its country in that list: without it, its
 * cities would show up in the postal table but not among the areas.
 */
#include "location_data.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace kiv::standin {
namespace {

struct City {
  std::string_view country;
  std::string_view stateCode;
  std::string_view stateName;
  std::string_view code;
  std::string_view name;
  std::string_view postals;  // blank-separated
};

struct Country {
  std::string_view code;
  std::string_view name;
};

struct Isp {
  std::string_view country;
  int asn;
  std::string_view name;
};

// All three tables keep this order, since ordered_json holds its keys in the order they were
// inserted.
constexpr std::array kCountries{
    Country{"US", "United States"},  Country{"CA", "Canada"}, Country{"DE", "Germany"},
    Country{"GB", "United Kingdom"}, Country{"FR", "France"}, Country{"SG", "Singapore"},
    Country{"JP", "Japan"},
};

// Grouped by country and state, in the order the tables list them.
constexpr std::array kCities{
    City{"US", "TX", "Texas", "dallas", "Dallas", "75001 75201"},
    City{"US", "TX", "Texas", "houston", "Houston", "77001 77002"},
    City{"US", "TX", "Texas", "austin", "Austin", "73301 78701"},
    City{"US", "CA", "California", "losangeles", "Los Angeles", "90001 90012"},
    City{"US", "CA", "California", "sanfrancisco", "San Francisco", "94102 94103"},
    City{"US", "CA", "California", "sandiego", "San Diego", "92101"},
    City{"US", "NY", "New York", "newyork", "New York", "10001 10002"},
    City{"US", "NY", "New York", "buffalo", "Buffalo", "14201"},
    City{"US", "FL", "Florida", "miami", "Miami", "33101"},
    City{"US", "FL", "Florida", "orlando", "Orlando", "32801"},
    City{"CA", "ON", "Ontario", "toronto", "Toronto", "M5H M5V"},
    City{"CA", "ON", "Ontario", "ottawa", "Ottawa", "K1A"},
    City{"CA", "BC", "British Columbia", "vancouver", "Vancouver", "V6B"},
    City{"DE", "BE", "Berlin", "berlin", "Berlin", "10115 10117"},
    City{"DE", "BY", "Bavaria", "munich", "Munich", "80331"},
    City{"DE", "BY", "Bavaria", "nuremberg", "Nuremberg", "90402"},
    City{"DE", "HH", "Hamburg", "hamburg", "Hamburg", "20095"},
    City{"GB", "ENG", "England", "london", "London", "EC1A SW1A"},
    City{"GB", "ENG", "England", "manchester", "Manchester", "M1"},
    City{"FR", "IDF", "Ile-de-France", "paris", "Paris", "75001 75008"},
    City{"SG", "SG", "Singapore", "singapore", "Singapore", "018956 238801"},
    City{"JP", "13", "Tokyo", "tokyo", "Tokyo", "100-0001"},
    City{"JP", "27", "Osaka", "osaka", "Osaka", "530-0001"},
};

constexpr std::array kIsps{
    Isp{"US", 7922, "Comcast Cable Communications"},
    Isp{"US", 7018, "AT&T Services"},
    Isp{"US", 20115, "Charter Communications"},
    Isp{"US", 701, "Verizon Business"},
    Isp{"CA", 812, "Rogers Communications"},
    Isp{"CA", 577, "Bell Canada"},
    Isp{"DE", 3320, "Deutsche Telekom AG"},
    Isp{"DE", 3209, "Vodafone GmbH"},
    Isp{"GB", 2856, "British Telecommunications"},
    Isp{"GB", 5089, "Virgin Media"},
    Isp{"FR", 3215, "Orange S.A."},
    Isp{"SG", 7473, "Singapore Telecommunications"},
    Isp{"SG", 4657, "StarHub"},
    Isp{"JP", 2516, "KDDI Corporation"},
    Isp{"JP", 4713, "NTT Communications"},
};

// The table keys are std::string, to which a string_view doesn't convert implicitly.
std::string key(std::string_view text) { return std::string(text); }

// Goes through the cities once and opens a new state when the code differs from the last one
// opened. For "US", dallas opens TX, houston and austin join it, and losangeles opens CA. This
// relies on a state's rows being adjacent: a TX city after the CA rows would open a second TX
// entry.
nlohmann::ordered_json statesOf(std::string_view country) {
  auto states = nlohmann::ordered_json::array();
  for (const auto& city : kCities) {
    if (city.country != country) continue;
    if (states.empty() || states.back()["code"] != city.stateCode) {
      // Each inner pair starts with a string, so the library makes an object of the list, not an
      // array of arrays.
      states.push_back({{"code", city.stateCode},
                        {"name", city.stateName},
                        {"city_list", nlohmann::ordered_json::array()}});
    }
    states.back()["city_list"].push_back({{"code", city.code}, {"name", city.name}});
  }
  return states;
}

}  // namespace

nlohmann::ordered_json areaList() {
  auto countries = nlohmann::ordered_json::array();
  for (const auto& country : kCountries) {
    // A country without cities would still be listed, with an empty state_list.
    countries.push_back(
        {{"code", country.code}, {"name", country.name}, {"state_list", statesOf(country.code)}});
  }
  return countries;
}

nlohmann::ordered_json zipList() {
  nlohmann::ordered_json table = nlohmann::ordered_json::object();
  // Filled in first, so that a country without postal codes answers with an empty list and not a
  // missing key.
  for (const auto& country : kCountries) table[key(country.code)] = nlohmann::ordered_json::array();
  for (const auto& city : kCities) {
    std::string_view postals = city.postals;
    while (!postals.empty()) {
      // At the last code find returns npos, which min turns into the length of the rest. For
      // "75001 75201" blank is 5: the first pass adds 75001 and drops six characters, the second
      // adds 75201 and leaves nothing.
      const auto blank = std::min(postals.find(' '), postals.size());
      table[key(city.country)].push_back(
          {{"postal", postals.substr(0, blank)}, {"city", city.code}});
      // Drops the blank along with the code. After the last code there is no blank, and removing
      // more than the size would be undefined, hence the min.
      postals.remove_prefix(std::min(blank + 1, postals.size()));
    }
  }
  return table;
}

nlohmann::ordered_json asnList() {
  nlohmann::ordered_json table = nlohmann::ordered_json::object();
  for (const auto& country : kCountries) table[key(country.code)] = nlohmann::ordered_json::array();
  // The number goes out as a JSON number, and a country's ISPs keep their order in the array.
  for (const auto& isp : kIsps)
    table[key(isp.country)].push_back({{"asn", isp.asn}, {"isp", isp.name}});
  return table;
}

}  // namespace kiv::standin
