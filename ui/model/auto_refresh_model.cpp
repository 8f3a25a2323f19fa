/*
 * Maps the setting to and from a JSON object, using the same two keys in both directions.
 */
#include "model/auto_refresh_model.h"

namespace kiv::ui {

using namespace model_json;

AutoRefreshModel AutoRefreshModel::fromJson(const Json& json) {
  const Json& o = requireObject(json, "AutoRefreshModel");
  return AutoRefreshModel{.isAutoRefresh = requiredBool(o, "isAutoRefresh"),
                          .refreshTime = optionalInt(o, "refreshTime")};
}

Json AutoRefreshModel::toJson() const {
  Json o = Json::object();
  o["isAutoRefresh"] = isAutoRefresh;
  // The key is written even when the optional holds no value.
  o["refreshTime"] = orNull(refreshTime);
  return o;
}

}  // namespace kiv::ui
