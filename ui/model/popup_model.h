/*
 * Holds the values of the advert, each of them optional so that a partly filled answer still
 * reads, with conversions from and to JSON.
 */
#pragma once

#include <QString>

#include <optional>

#include "model/model_json.h"

namespace kiv::ui {

// The advert pop-up.
struct PopupModel {
  std::optional<int> id{};
  std::optional<QString> img{};
  std::optional<QString> left_img{};
  std::optional<QString> name{};
  std::optional<QString> jump_url{};
  std::optional<QString> jump_type{};
  std::optional<QString> place{};

  static PopupModel fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace kiv::ui
