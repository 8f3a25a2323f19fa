/*
 * Converts one favourite between its JSON object and the record. Reading goes through the strict
 * field readers, so a missing required value or one of the wrong type throws ModelReadError and no
 * record results. Writing puts out every field, with null for the absent optional ones. Since the
 * readers take null as absent, fromJson can read back what toJson wrote.
 */
#include "model/favoriteList_model.h"

#include <limits>

#include "model/decimal_text.h"

namespace kiv::ui {

using namespace model_json;

namespace {

// The provider sends the favourite's type as a number or as its decimal text.
int readFavoriteType(const Json& o) {
  const auto it = o.find("type");
  // Only a text is handled here. A number, a null or a missing key goes on to requiredInt, which
  // throws for the last two.
  if (it != o.end() && it->is_string()) {
    const auto value = readDecimalInteger(QString::fromStdString(it->get<std::string>()));
    // The range is checked in 64 bits before narrowing: "3" gives 3, while "2147483648" fits a
    // qint64 but not an int and throws, as do "" and "3.0".
    if (!value || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max()) {
      throw ModelReadError("\"type\" is not a decimal integer");
    }
    return static_cast<int>(*value);
  }
  return requiredInt(o, "type");
}

}  // namespace

FavoriteListModel FavoriteListModel::fromJson(const Json& json) {
  const Json& o = requireObject(json, "FavoriteListModel");
  FavoriteListModel m;
  m.sn = requiredText(o, "sn");
  m.server = requiredText(o, "server");
  m.ip = requiredText(o, "ip");
  m.ping = optionalText(o, "ping");
  m.country = requiredText(o, "country");
  m.state = requiredText(o, "state");
  m.city = requiredText(o, "city");
  m.area = optionalText(o, "area");
  m.isp = optionalText(o, "isp");
  m.postal = requiredText(o, "postal");
  m.online = optionalText(o, "online");
  m.forward = optionalText(o, "forward");
  m.remark = optionalText(o, "remark");
  m.server_region = optionalText(o, "server_region");
  m.bind_time = anyAsText(o, "bind_time");
  m.username = optionalText(o, "username");
  m.name = optionalText(o, "name");
  m.continent = optionalText(o, "continent");
  m.iso = optionalText(o, "iso");
  m.server_ip = optionalText(o, "server_ip");
  m.session_id = optionalText(o, "session_id");
  m.type = readFavoriteType(o);
  m.status = optionalText(o, "status");
  // The member's name differs from the key because operator is a C++ keyword.
  m.operatorName = optionalText(o, "operator");
  m.poolTag = optionalText(o, "pool_tag");
  return m;
}

Json FavoriteListModel::toJson() const {
  Json o = Json::object();
  o["sn"] = text(sn);
  o["server"] = text(server);
  o["ip"] = text(ip);
  o["ping"] = textOrNull(ping);
  o["country"] = text(country);
  o["state"] = text(state);
  o["city"] = text(city);
  o["area"] = textOrNull(area);
  o["isp"] = textOrNull(isp);
  o["postal"] = text(postal);
  o["online"] = textOrNull(online);
  o["forward"] = textOrNull(forward);
  o["remark"] = textOrNull(remark);
  o["server_region"] = textOrNull(server_region);
  // Written as a text whatever type it was read from: a number 5 leaves as "5", and an absent
  // value as the text "null", not as a JSON null.
  o["bind_time"] = text(bind_time);
  o["username"] = textOrNull(username);
  o["name"] = textOrNull(name);
  o["continent"] = textOrNull(continent);
  o["iso"] = textOrNull(iso);
  o["server_ip"] = textOrNull(server_ip);
  o["session_id"] = textOrNull(session_id);
  o["type"] = type;
  o["status"] = textOrNull(status);
  o["operator"] = textOrNull(operatorName);
  o["pool_tag"] = textOrNull(poolTag);
  return o;
}

}  // namespace kiv::ui
