/*
 * Converts the update-check answer to and from JSON. Reading takes each field as optional, while
 * writing has two ways to show an absent value: null for the first five keys, empty text for the
 * last three.
 */
#include "model/update_model.h"

namespace kiv::ui {

using namespace model_json;

UpdateModel UpdateModel::fromJson(const Json& json) {
  const Json& o = requireObject(json, "UpdateModel");
  UpdateModel m;
  m.desc = optionalText(o, "desc");
  m.down_url = optionalText(o, "down_url");
  m.force_update = optionalText(o, "force_update");
  m.show_version = optionalText(o, "show_version");
  m.version = optionalInt(o, "version");
  m.download_path = optionalText(o, "download_path");
  m.exec_type = optionalText(o, "exec_type");
  m.website_domain = optionalText(o, "website_domain");
  return m;
}

Json UpdateModel::toJson() const {
  Json o = Json::object();
  o["desc"] = textOrNull(desc);
  o["down_url"] = textOrNull(down_url);
  o["force_update"] = textOrNull(force_update);
  o["show_version"] = textOrNull(show_version);
  o["version"] = orNull(version);
  // From here on an absent value is written as "" and can no longer be told from an empty one in
  // the JSON.
  o["download_path"] = textOrEmpty(download_path);
  o["exec_type"] = textOrEmpty(exec_type);
  o["website_domain"] = textOrEmpty(website_domain);
  return o;
}

}  // namespace kiv::ui
