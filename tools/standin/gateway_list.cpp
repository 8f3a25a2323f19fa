/*
 * Builds the gateway list's reply body from the entries, normally as an enciphered JSON envelope.
 * Fault modes that replace the whole body return before the list is built; the others alter the
 * envelope or its entries and are enciphered like a normal answer.
 */
#include "gateway_list.h"

#include <nlohmann/json.hpp>

#include "lib/tavrosk/tavrosk.h"

namespace kiv::standin {
namespace {

nlohmann::ordered_json entryJson(const GatewayEntry& entry, GatewayListFault fault) {
  nlohmann::ordered_json json{
      {"id", entry.id}, {"ip", entry.ip}, {"port", entry.port}, {"continents", entry.continents}};
  if (fault == GatewayListFault::PortAsNumber) {
    // A port that is not a number is written as 0; the point is the JSON type.
    int port = 0;
    try {
      port = std::stoi(entry.port);
    } catch (const std::exception&) {
    }
    // Assigning to an existing key of an ordered_json replaces the value in its place, so the
    // field order stays the same.
    json["port"] = port;
  }
  return json;
}

}  // namespace

std::string gatewayListBody(const std::vector<GatewayEntry>& entries, GatewayListFault fault,
                            std::string_view key) {
  switch (fault) {
    case GatewayListFault::EmptyBody:
      return {};
    case GatewayListFault::NotDecipherable:
      return "%%% not a message of the cipher %%%";
    case GatewayListFault::NotJson:
      // Enciphered properly, so that deciphering succeeds and the JSON parsing after it is what
      // fails.
      return tavrosk::TkEncode("<html>gateway list unavailable</html>", key);
    default:
      break;
  }
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& entry : entries) list.push_back(entryJson(entry, fault));
  // A nonzero code still comes with the full list, so a client has to look at the code to notice
  // it.
  nlohmann::ordered_json envelope{{"code", fault == GatewayListFault::CodeNotZero ? 1 : 0},
                                  {"data", std::move(list)}};
  if (fault == GatewayListFault::CodeNotZero) envelope["msg"] = "gateway list unavailable";
  return tavrosk::TkEncode(envelope.dump(), key);
}

}  // namespace kiv::standin
