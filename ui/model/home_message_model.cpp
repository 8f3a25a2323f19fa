/*
 * Converts a bulletin message to and from JSON with every stored field optional: an absent or null
 * value stays empty on reading and is written as null, while one of the wrong type throws
 * ModelReadError.
 */
#include "model/home_message_model.h"

namespace kiv::ui {

using namespace model_json;

HomeMessageModel HomeMessageModel::fromJson(const Json& json) {
  const Json& o = requireObject(json, "HomeMessageModel");
  // isRead is not taken from the JSON, so a message that is read in again starts as unopened.
  HomeMessageModel m;
  m.been_read = optionalInt(o, "been_read");
  m.describe = optionalText(o, "describe");
  m.id = optionalInt(o, "id");
  m.subtitle = optionalText(o, "subtitle");
  m.title = optionalText(o, "title");
  m.top = optionalInt(o, "top");
  return m;
}

Json HomeMessageModel::toJson() const {
  Json o = Json::object();
  o["been_read"] = orNull(been_read);
  o["describe"] = textOrNull(describe);
  o["id"] = orNull(id);
  o["subtitle"] = textOrNull(subtitle);
  o["title"] = textOrNull(title);
  o["top"] = orNull(top);
  return o;
}

}  // namespace kiv::ui
