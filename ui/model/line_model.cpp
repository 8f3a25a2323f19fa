/*
 * Converts one line between JSON and the record, throwing ModelReadError on a missing required
 * field or a wrong type. The two directions are not symmetric: absent optional values are written
 * as "" or 0, and reading that output gives present values, so absence is lost after one round
 * trip.
 */
#include "model/line_model.h"

namespace kiv::ui {

using namespace model_json;

LineModel LineModel::fromJson(const Json& json) {
  const Json& o = requireObject(json, "LineModel");
  LineModel m;
  m.ip = requiredText(o, "ip");
  m.code = optionalText(o, "code");
  m.ping = optionalText(o, "ping");
  m.country = requiredText(o, "country");
  m.city = requiredText(o, "city");
  m.isp = optionalText(o, "isp");
  m.sn = requiredText(o, "sn");
  m.server = requiredText(o, "server");
  m.postal = optionalText(o, "postal");
  m.state = requiredText(o, "state");
  m.forward = optionalText(o, "forward");
  // Held in an int, so a value above 2147483647 throws and the whole line is refused.
  m.expireTime = optionalInt(o, "expireTime");
  m.continent = optionalText(o, "continent");
  m.server_region = optionalText(o, "server_region");
  m.operatorName = optionalText(o, "operator");
  m.poolTag = optionalText(o, "pool_tag");
  return m;
}

// Absent optional values are written as empty texts and 0, never as null.
Json LineModel::toJson() const {
  Json o = Json::object();
  o["ip"] = text(ip);
  o["code"] = textOrEmpty(code);
  o["ping"] = textOrEmpty(ping);
  o["country"] = text(country);
  o["city"] = text(city);
  o["isp"] = textOrEmpty(isp);
  o["sn"] = text(sn);
  o["server"] = text(server);
  o["postal"] = textOrEmpty(postal);
  o["state"] = text(state);
  o["forward"] = textOrEmpty(forward);
  // An absent time and a real 0 look the same in the output.
  o["expireTime"] = expireTime.value_or(0);
  o["continent"] = textOrEmpty(continent);
  o["server_region"] = textOrEmpty(server_region);
  o["operator"] = textOrEmpty(operatorName);
  o["pool_tag"] = textOrEmpty(poolTag);
  return o;
}

}  // namespace kiv::ui
