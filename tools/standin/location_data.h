#pragma once

#include <nlohmann/json.hpp>

// The provider's location tables: countries with their states and cities, postal codes
// and ISPs per country. The places agree with the lines the line list hands out.
namespace kiv::standin {

// A list of {"code", "name", "state_list": [{"code", "name", "city_list": [{"code",
// "name"}]}]}; a city's code is its name without blanks, in lower case.
nlohmann::ordered_json areaList();
// Country code to a list of {"postal", "city"}.
nlohmann::ordered_json zipList();
// Country code to a list of {"asn", "isp"}.
nlohmann::ordered_json asnList();

}  // namespace kiv::standin
