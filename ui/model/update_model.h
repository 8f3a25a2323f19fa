/*
 * Holds one update-check answer in which each field may be absent, so users must test a value
 * before reading it.
 */
#pragma once

#include <QString>

#include <optional>

#include "model/model_json.h"

namespace kiv::ui {

// The update-check answer.
struct UpdateModel {
  std::optional<QString> desc{};
  std::optional<QString> down_url{};
  // Kept as text, so it has to be compared as text, not tested as a flag.
  std::optional<QString> force_update{};
  std::optional<QString> show_version{};
  std::optional<int> version{};
  std::optional<QString> download_path{};
  std::optional<QString> exec_type{};
  std::optional<QString> website_domain{};

  static UpdateModel fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace kiv::ui
