/*
 * Turns a form into line criteria, works out how many lines to answer with and writes the answer
 * body. The caller gets the count first, reserves that many numbers and passes both to
 * lineListBody. That makes one record per number, repeats a serial if asked, applies the patches,
 * reports the lines and wraps them in the envelope.
 */
#include "line_list.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "lib/tavrosk/tavrosk.h"

namespace kiv::standin {
namespace {

// Where a line of a country "is", for the fields the request leaves open.
struct Place {
  std::string_view country;
  std::string_view state;
  std::string_view city;
  std::string_view postal;
  std::string_view continent;
  std::string_view region;  // the gateway region: "US", "DE" or "SG"
};

constexpr std::array kPlaces{
    Place{"US", "TX", "dallas", "75001", "North America", "US"},
    Place{"CA", "ON", "toronto", "M5H", "North America", "US"},
    Place{"DE", "BE", "berlin", "10115", "Europe", "DE"},
    Place{"GB", "ENG", "london", "EC1A", "Europe", "DE"},
    Place{"FR", "IDF", "paris", "75001", "Europe", "DE"},
    Place{"SG", "SG", "singapore", "018956", "Asia", "SG"},
    Place{"JP", "13", "tokyo", "100-0001", "Asia", "SG"},
};

const Place& placeOf(std::string_view country) {
  for (const auto& place : kPlaces) {
    if (place.country == country) return place;
  }
  // An unlisted country falls back to the first place, so the order of the table matters: a
  // request for "BR" with nothing else set keeps "BR" but gets dallas, TX and the region US.
  return kPlaces.front();
}

std::string orDefault(const std::string& requested, std::string_view fallback) {
  return requested.empty() ? std::string(fallback) : requested;
}

// The whole text must be a number that fits an int: "12" gives 12, while "", "12x", " 5" and
// "99999999999" give 1. A negative number passes through here and is clamped in lineCount.
int parseNum(const std::optional<std::string>& text) {
  if (!text) return 1;
  int value = 0;
  const auto* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, value);
  return (error != std::errc() || stop != end) ? 1 : value;
}

// Fields the patch leaves unset keep their values. A patched serial is written as given, without
// the enciphering that lineRecord applies.
void applyPatch(nlohmann::ordered_json& line, const LinePatch& patch) {
  if (patch.ip) line["ip"] = *patch.ip;
  if (patch.sn) line["sn"] = *patch.sn;
  if (patch.city) line["city"] = *patch.city;
  if (patch.state) line["state"] = *patch.state;
  if (patch.withoutRegion) line.erase("server_region");
}

}  // namespace

LineQuery lineQueryFrom(const FormFields& form) {
  const auto text = [&](std::string_view name) { return findField(form, name).value_or(""); };
  LineQuery query;
  query.country = text("country");
  query.state = text("state");
  query.city = text("city");
  query.isp = text("isp");
  query.postal = text("postal");
  query.startIp = text("startip");
  query.endIp = text("endip");
  query.num = parseNum(findField(form, "num"));
  return query;
}

int lineCount(const LineQuery& query, const LineListSettings& settings) {
  // A fixed count bypasses both num and maxLines. Otherwise, with maxLines 10, num 50 gives 10 and
  // num -3 gives 0. The inner max keeps the upper bound from falling below 0, which would make
  // clamp undefined.
  int count =
      settings.fixedCount.value_or(std::clamp(query.num, 0, std::max(0, settings.maxLines)));
  if (settings.fault == LineListFault::RepeatedSerial) count = std::max(count, 2);
  // Only a negative fixed count can still be below zero here.
  return std::max(count, 0);
}

nlohmann::ordered_json lineRecord(const LineQuery& query, std::uint64_t number,
                                  std::string_view key) {
  const std::string country = orDefault(query.country, "US");
  const Place& place = placeOf(country);
  nlohmann::ordered_json line;
  line["ip"] =
      fmt::format("10.{}.{}.{}", (number >> 16) & 0xFF, (number >> 8) & 0xFF, number & 0xFF);
  line["country"] = country;
  line["city"] = orDefault(query.city, place.city);
  line["isp"] = orDefault(query.isp, "Standin Broadband");
  // Six digits is a minimum width: 7 gives SN-000007, and 1000000 gives SN-1000000, before
  // enciphering.
  line["sn"] = tavrosk::TkEncode(fmt::format("SN-{:06d}", number), key);
  line["server"] = tavrosk::TkEncode("gw-1", key);
  line["postal"] = orDefault(query.postal, place.postal);
  line["continent"] = place.continent;
  line["state"] = orDefault(query.state, place.state);
  line["server_region"] = place.region;
  line["port"] = 0;
  line["check_type"] = 0;
  line["bind_time"] = 0;
  line["is_online"] = false;
  line["is_usable"] = false;
  line["operator"] = "";
  line["pool_tag"] = "0";
  return line;
}

std::string lineListBody(const LineQuery& query, const LineListSettings& settings, int count,
                         std::uint64_t firstNumber, std::string_view key,
                         const std::function<void(const nlohmann::ordered_json& lines)>& handedOut,
                         const LinePatches& patches) {
  // These four faults return before a line is built, so neither the patches nor handedOut come
  // into play.
  switch (settings.fault) {
    case LineListFault::NotJson:
      return "<html><body>502 Bad Gateway</body></html>";
    case LineListFault::CodeMinusOne:
      // Written by hand: clients look for the exact text "code":-1 without a blank.
      return R"({"code":-1,"msg":"no line available","data":null})";
    case LineListFault::RateLimited:
      return R"({"code":-1,"msg":"Request rate limit exceeded, try again later","data":null})";
    case LineListFault::EmptyData:
      return R"({"code":0,"msg":"success","data":[]})";
    default:
      break;
  }
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  for (int i = 0; i < count; ++i) lines.push_back(lineRecord(query, firstNumber + i, key));
  // Done before the patches, so a patch that sets the serial of either line still wins.
  if (settings.fault == LineListFault::RepeatedSerial && lines.size() >= 2) {
    lines[1]["sn"] = lines[0]["sn"];
  }
  // The key of a patch is the line's position counted from 0; a position outside this answer is
  // skipped.
  for (const auto& [place, patch] : patches) {
    if (place >= 0 && place < static_cast<int>(lines.size())) applyPatch(lines[place], patch);
  }
  // Called after the patches, so the receiver records the same lines the client gets.
  if (handedOut && !lines.empty()) handedOut(lines);
  const nlohmann::ordered_json envelope{
      {"code", 0}, {"msg", "success"}, {"data", std::move(lines)}};
  return envelope.dump();
}

}  // namespace kiv::standin
