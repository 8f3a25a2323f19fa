#pragma once

#include <QString>

#include <optional>

#include "model/model_json.h"

namespace kiv::ui {

// One bulletin message.
struct HomeMessageModel {
  std::optional<int> been_read{};
  std::optional<QString> describe{};
  std::optional<int> id{};
  std::optional<QString> subtitle{};
  std::optional<QString> title{};
  std::optional<int> top{};
  // Opened during this run; never written to JSON.
  bool isRead = false;

  static HomeMessageModel fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace kiv::ui
