/*
 * Converts an extracted line to and from a flat JSON object. Eight texts form the core that the
 * constructor also takes; the remaining stored fields are optional and are written as null when
 * absent. fromJson and toJson must keep naming the same keys, or a stored entry loses that value
 * when it is read back.
 */
#include "model/todayList_model.h"

#include <utility>

namespace kiv::ui {

using namespace model_json;

// Each argument is taken by value and moved into the member of the same name: outside the
// parentheses the name means the member, inside it the parameter. The optional fields start empty.
TodayListModel::TodayListModel(QString sn, QString server, QString ip, QString bind_time,
                               QString country, QString state, QString city, QString postal)
    : sn(std::move(sn)),
      server(std::move(server)),
      ip(std::move(ip)),
      bind_time(std::move(bind_time)),
      country(std::move(country)),
      state(std::move(state)),
      city(std::move(city)),
      postal(std::move(postal)) {}

TodayListModel TodayListModel::fromJson(const Json& json) {
  const Json& o = requireObject(json, "TodayListModel");
  TodayListModel m;
  m.sn = requiredText(o, "sn");
  m.server = requiredText(o, "server");
  m.ip = requiredText(o, "ip");
  // Uses another reader than the texts around it: an entry without a time becomes the text "null"
  // instead of staying empty, and toJson then writes that text as a string, not as a JSON null.
  m.bind_time = anyAsText(o, "bind_time");
  m.country = requiredText(o, "country");
  m.state = requiredText(o, "state");
  m.city = requiredText(o, "city");
  m.postal = requiredText(o, "postal");
  m.username = optionalText(o, "username");
  m.name = optionalText(o, "name");
  m.continent = optionalText(o, "continent");
  m.iso = optionalText(o, "iso");
  m.server_ip = optionalText(o, "server_ip");
  m.session_id = optionalText(o, "session_id");
  m.type = optionalInt(o, "type");
  m.status = optionalText(o, "status");
  m.ping = optionalText(o, "ping");
  m.usable = optionalBool(o, "usable");
  m.code = optionalText(o, "code");
  m.area = optionalText(o, "area");
  m.isp = optionalText(o, "isp");
  m.online = optionalText(o, "online");
  m.forward = optionalText(o, "forward");
  m.expire_time = optionalReal(o, "expire_time");
  m.server_region = optionalText(o, "server_region");
  m.isIPBind = optionalBool(o, "isIPBind");
  m.BindPort = optionalText(o, "BindPort");
  m.isBind = optionalBool(o, "isBind");
  m.port = optionalInt(o, "port");
  m.sotr = optionalInt(o, "sotr");
  // The member is named differently from its key because operator is a reserved word in C++.
  m.operatorName = optionalText(o, "operator");
  m.poolTag = optionalText(o, "pool_tag");
  return m;
}

Json TodayListModel::toJson() const {
  Json o = Json::object();
  o["sn"] = text(sn);
  o["server"] = text(server);
  o["ip"] = text(ip);
  o["bind_time"] = text(bind_time);
  o["country"] = text(country);
  o["state"] = text(state);
  o["city"] = text(city);
  o["postal"] = text(postal);
  o["username"] = textOrNull(username);
  o["name"] = textOrNull(name);
  o["continent"] = textOrNull(continent);
  o["iso"] = textOrNull(iso);
  o["server_ip"] = textOrNull(server_ip);
  o["session_id"] = textOrNull(session_id);
  o["type"] = orNull(type);
  o["status"] = textOrNull(status);
  o["ping"] = textOrNull(ping);
  o["usable"] = orNull(usable);
  o["code"] = textOrNull(code);
  o["area"] = textOrNull(area);
  o["isp"] = textOrNull(isp);
  o["online"] = textOrNull(online);
  o["forward"] = textOrNull(forward);
  o["expire_time"] = orNull(expire_time);
  o["server_region"] = textOrNull(server_region);
  o["isIPBind"] = orNull(isIPBind);
  // JSON keys are case-sensitive, so this capital B has to match the one in fromJson.
  o["BindPort"] = textOrNull(BindPort);
  o["isBind"] = orNull(isBind);
  o["port"] = orNull(port);
  o["sotr"] = orNull(sotr);
  o["operator"] = textOrNull(operatorName);
  o["pool_tag"] = textOrNull(poolTag);
  return o;
}

}  // namespace kiv::ui
