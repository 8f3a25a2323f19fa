#pragma once

#include <QString>

#include <optional>

#include "model/model_json.h"

namespace kiv::ui {

// One exit line of the line list, as the line-resource API gives it. All
// sixteen values can be given in field order, or by name:
// LineModel{.ip = ..., .country = ..., ...}.
struct LineModel {
  QString ip{};
  std::optional<QString> code{};
  std::optional<QString> ping{};
  QString country{};
  QString city{};
  std::optional<QString> isp{};
  // The serial as the provider sends it, still enciphered.
  QString sn{};
  QString server{};
  std::optional<QString> postal{};
  QString state{};
  std::optional<QString> forward{};
  std::optional<int> expireTime{};
  std::optional<QString> continent{};
  std::optional<QString> server_region{};
  std::optional<QString> operatorName{};
  std::optional<QString> poolTag{};

  static LineModel fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace kiv::ui
