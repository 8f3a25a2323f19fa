#pragma once

#include <QString>

#include "model/model_json.h"

namespace kiv::ui {

// One ISP of a country. An absent code or name reads as the empty text.
struct IspModel {
  QString code{};
  QString name{};

  static IspModel fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace kiv::ui
