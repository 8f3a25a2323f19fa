/*
 * Converts a postal entry to and from a JSON object with the single key name, read as required.
 */
#include "model/postal_model.h"

namespace kiv::ui {

using namespace model_json;

PostalModel PostalModel::fromJson(const Json& json) {
  return PostalModel{.name = requiredText(requireObject(json, "PostalModel"), "name")};
}

Json PostalModel::toJson() const {
  Json o = Json::object();
  o["name"] = text(name);
  return o;
}

}  // namespace kiv::ui
