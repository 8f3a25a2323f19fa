/*
 * Converts an ISP entry to and from JSON; a null code or name becomes an empty text on reading and
 * is written back as "", not as null.
 */
#include "model/isp_model.h"

namespace kiv::ui {

using namespace model_json;

IspModel IspModel::fromJson(const Json& json) {
  const Json& o = requireObject(json, "IspModel");
  return IspModel{.code = optionalText(o, "code").value_or(QString()),
                  .name = optionalText(o, "name").value_or(QString())};
}

Json IspModel::toJson() const {
  Json o = Json::object();
  o["code"] = text(code);
  o["name"] = text(name);
  return o;
}

}  // namespace kiv::ui
