#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "form_fields.h"
#include "standin_types.h"

namespace kiv::standin {

// The criteria of a line-list request, as its form sends them.
struct LineQuery {
  std::string country;
  std::string state;
  std::string city;
  std::string isp;
  std::string postal;
  std::string startIp;
  std::string endIp;
  int num = 1;  // absent or not a number: 1
};

LineQuery lineQueryFrom(const FormFields& form);

// How many lines an answer holds: the fixed count when one is set, else "num" within
// [0, maxLines]; at least two when a repeated serial is asked for.
int lineCount(const LineQuery& query, const LineListSettings& settings);

// One line, keys in the order the engine's records use. `number` makes the fake address
// (10.x.y.z) and the serial ("SN-000001"); serial and server are enciphered under `key`.
nlohmann::ordered_json lineRecord(const LineQuery& query, std::uint64_t number,
                                  std::string_view key);

// The whole answer body for `count` lines numbered from `firstNumber`, with the patches
// applied, or the body of the settings' fault mode. `handedOut`, when given, sees the
// lines of an answer that has any.
std::string lineListBody(
    const LineQuery& query, const LineListSettings& settings, int count, std::uint64_t firstNumber,
    std::string_view key,
    const std::function<void(const nlohmann::ordered_json& lines)>& handedOut = {},
    const LinePatches& patches = {});

}  // namespace kiv::standin
