#pragma once

#include <QString>

#include <optional>

#include "model/model_json.h"

namespace kiv::ui {

// One static ISP IP of the provider's static-line answer.
struct StaticIPModel {
  std::optional<int> id{};
  std::optional<QString> isp{};
  std::optional<QString> ip{};
  std::optional<QString> region{};
  std::optional<QString> charge_type{};
  std::optional<int> quantity{};
  // Unix seconds.
  qint64 expire_time = 0;

  // Screen state only, never written to JSON: the latency text drawn when the
  // list is loaded, and the local port whose row holds this IP.
  std::optional<QString> ping{};
  std::optional<QString> bindPort{};

  static StaticIPModel fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace kiv::ui
