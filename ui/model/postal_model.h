#pragma once

#include <QString>

#include "model/model_json.h"

namespace kiv::ui {

// One postal code of a country.
struct PostalModel {
  QString name{};

  static PostalModel fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace kiv::ui
