/*
 * Builds free rows of the port table and converts rows to and from JSON, with the bound line,
 * today entry, favourite or static IP nested inside. Each nested record is read by its own
 * fromJson, so an error in one fails the whole row. The type is read as it stands and does not
 * steer which nested records are read.
 */
#include "model/port_forward_model.h"

namespace kiv::ui {

using namespace model_json;

namespace {

template <typename Record>
std::optional<Record> optionalRecord(const Json& o, const char* key) {
  const Json* nested = optionalObject(o, key);
  // Only a missing or null value gets here as nullptr; any other non-object has already thrown in
  // optionalObject.
  if (!nested) return std::nullopt;
  return Record::fromJson(*nested);
}

template <typename Record>
Json recordOrNull(const std::optional<Record>& record) {
  return record ? record->toJson() : Json(nullptr);
}

}  // namespace

PortForwardModel PortForwardModel::freeRow(const QString& port) {
  // The optional members start empty, so isUsed stays false until bindIP gets a non-empty text.
  PortForwardModel row;
  row.type = kPortFree;
  row.port = port;
  return row;
}

PortForwardModel PortForwardModel::fromJson(const Json& json) {
  const Json& o = requireObject(json, "PortForwardModel");
  PortForwardModel m;
  m.type = optionalInt(o, "type");
  // The one required key: a row without a port is refused, while a row without a type still reads.
  m.port = requiredText(o, "port");
  m.bindIP = optionalText(o, "bindIP");
  m.city = optionalText(o, "city");
  m.Country = optionalText(o, "Country");
  m.lineModel = optionalRecord<LineModel>(o, "lineModel");
  m.todayListModel = optionalRecord<TodayListModel>(o, "todayListModel");
  m.favoriteListModel = optionalRecord<FavoriteListModel>(o, "favoriteListModel");
  m.staticIPModel = optionalRecord<StaticIPModel>(o, "staticIPModel");
  m.bindTime = optionalInt64(o, "bindTime");
  return m;
}

Json PortForwardModel::toJson() const {
  Json o = Json::object();
  o["type"] = orNull(type);
  o["port"] = text(port);
  o["bindIP"] = textOrNull(bindIP);
  o["city"] = textOrNull(city);
  o["Country"] = textOrNull(Country);
  o["lineModel"] = recordOrNull(lineModel);
  o["todayListModel"] = recordOrNull(todayListModel);
  o["favoriteListModel"] = recordOrNull(favoriteListModel);
  o["staticIPModel"] = recordOrNull(staticIPModel);
  // Rows stored before rows had a bind time read the same as before.
  if (bindTime) o["bindTime"] = *bindTime;
  return o;
}

}  // namespace kiv::ui
