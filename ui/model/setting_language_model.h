#pragma once

#include <QString>

#include "model/model_json.h"

namespace kiv::ui {

// One language choice of the settings.
struct SettingLanguageModel {
  QString name{};
  QString languageCode{};
  QString countryCode{};
  // Marked in the language menu; never written to JSON.
  bool isSelected = false;

  static SettingLanguageModel fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace kiv::ui
