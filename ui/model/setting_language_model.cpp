/*
 * Converts a language choice to and from a JSON object of three texts, each read as required.
 */
#include "model/setting_language_model.h"

namespace kiv::ui {

using namespace model_json;

SettingLanguageModel SettingLanguageModel::fromJson(const Json& json) {
  const Json& o = requireObject(json, "SettingLanguageModel");
  // isSelected is not named here, so it takes its default and an entry starts out unselected.
  return SettingLanguageModel{.name = requiredText(o, "name"),
                              .languageCode = requiredText(o, "languageCode"),
                              .countryCode = requiredText(o, "countryCode")};
}

Json SettingLanguageModel::toJson() const {
  Json o = Json::object();
  o["name"] = text(name);
  o["languageCode"] = text(languageCode);
  o["countryCode"] = text(countryCode);
  return o;
}

}  // namespace kiv::ui
