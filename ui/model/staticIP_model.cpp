/*
 * Converts a static IP entry to and from JSON, using the same seven keys both ways; absent
 * optional values are written as null, so the keys are always present.
 */
#include "model/staticIP_model.h"

namespace kiv::ui {

using namespace model_json;

StaticIPModel StaticIPModel::fromJson(const Json& json) {
  const Json& o = requireObject(json, "StaticIPModel");
  StaticIPModel m;
  m.id = optionalInt(o, "id");
  m.isp = optionalText(o, "isp");
  m.ip = optionalText(o, "ip");
  m.region = optionalText(o, "region");
  m.charge_type = optionalText(o, "charge_type");
  m.quantity = optionalInt(o, "quantity");
  // The one field read as required; it has no empty state, and its default of 0 is a plain number.
  m.expire_time = requiredInt64(o, "expire_time");
  return m;
}

Json StaticIPModel::toJson() const {
  Json o = Json::object();
  o["id"] = orNull(id);
  o["isp"] = textOrNull(isp);
  o["ip"] = textOrNull(ip);
  o["region"] = textOrNull(region);
  o["charge_type"] = textOrNull(charge_type);
  o["quantity"] = orNull(quantity);
  o["expire_time"] = expire_time;
  return o;
}

}  // namespace kiv::ui
