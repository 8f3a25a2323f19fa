#pragma once

#include <optional>

#include "model/model_json.h"

namespace kiv::ui {

// The auto-refresh setting of the lists.
struct AutoRefreshModel {
  bool isAutoRefresh = false;
  // Minutes between refreshes.
  std::optional<int> refreshTime{};

  static AutoRefreshModel fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace kiv::ui
