/*
 * Converts a partner entry to and from JSON; even an empty object reads as an entry, and its
 * absent values are written back as null.
 */
#include "model/home_partner_model.h"

namespace kiv::ui {

using namespace model_json;

HomePartnerModel HomePartnerModel::fromJson(const Json& json) {
  const Json& o = requireObject(json, "HomePartnerModel");
  HomePartnerModel m;
  m.id = optionalInt(o, "id");
  m.name = optionalText(o, "name");
  m.img = optionalText(o, "img");
  m.jump_url = optionalText(o, "jump_url");
  // Read in 64 bits, so a value above 2147483647 is kept, where optionalInt would throw.
  m.create_time = optionalInt64(o, "create_time");
  return m;
}

Json HomePartnerModel::toJson() const {
  Json o = Json::object();
  o["id"] = orNull(id);
  o["name"] = textOrNull(name);
  o["img"] = textOrNull(img);
  o["jump_url"] = textOrNull(jump_url);
  o["create_time"] = orNull(create_time);
  return o;
}

}  // namespace kiv::ui
