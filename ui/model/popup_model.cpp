/*
 * Converts the pop-up record to and from JSON field by field. No field is required, so {} reads as
 * an empty record and is written back with each key set to null; a value of the wrong type throws
 * ModelReadError.
 */
#include "model/popup_model.h"

namespace kiv::ui {

using namespace model_json;

PopupModel PopupModel::fromJson(const Json& json) {
  const Json& o = requireObject(json, "PopupModel");
  PopupModel m;
  m.id = optionalInt(o, "id");
  m.img = optionalText(o, "img");
  m.left_img = optionalText(o, "left_img");
  m.name = optionalText(o, "name");
  m.jump_url = optionalText(o, "jump_url");
  // Must be a text: a JSON number 1 throws and is not turned into "1".
  m.jump_type = optionalText(o, "jump_type");
  m.place = optionalText(o, "place");
  return m;
}

Json PopupModel::toJson() const {
  Json o = Json::object();
  o["id"] = orNull(id);
  o["img"] = textOrNull(img);
  o["left_img"] = textOrNull(left_img);
  o["name"] = textOrNull(name);
  o["jump_url"] = textOrNull(jump_url);
  o["jump_type"] = textOrNull(jump_type);
  o["place"] = textOrNull(place);
  return o;
}

}  // namespace kiv::ui
