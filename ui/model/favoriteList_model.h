#pragma once

#include <QString>

#include <optional>

#include "model/model_json.h"

namespace kiv::ui {

// One favourite (collected) IP of the provider's favourites answer; it also
// travels inside a stored port-table row.
struct FavoriteListModel {
  QString sn{};
  QString server{};
  QString ip{};
  std::optional<QString> ping{};
  QString country{};
  QString state{};
  QString city{};
  std::optional<QString> area{};
  std::optional<QString> isp{};
  QString postal{};
  std::optional<QString> online{};
  std::optional<QString> forward{};
  // The user's own remark on the favourite.
  std::optional<QString> remark{};
  std::optional<QString> server_region{};
  // Any value as its text form; "null" for a favourite read without one.
  QString bind_time = QStringLiteral("null");
  std::optional<QString> username{};
  std::optional<QString> name{};
  std::optional<QString> continent{};
  std::optional<QString> iso{};
  std::optional<QString> server_ip{};
  std::optional<QString> session_id{};
  int type = 0;
  std::optional<QString> status{};
  std::optional<QString> operatorName{};
  std::optional<QString> poolTag{};

  static FavoriteListModel fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace kiv::ui
