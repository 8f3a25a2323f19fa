/*
 * Declares a partner entry whose values may each be absent, so users must test one before taking
 * it, with its JSON conversions.
 */
#pragma once

#include <QString>

#include <optional>

#include "model/model_json.h"

namespace kiv::ui {

// One partner entry.
struct HomePartnerModel {
  std::optional<int> id{};
  std::optional<QString> name{};
  std::optional<QString> img{};
  std::optional<QString> jump_url{};
  std::optional<qint64> create_time{};

  static HomePartnerModel fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace kiv::ui
