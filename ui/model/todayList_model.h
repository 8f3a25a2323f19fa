#pragma once

#include <QString>

#include <optional>

#include "model/model_json.h"

namespace kiv::ui {

// One extracted line as the today list, the API today list and the API
// history keep it.
struct TodayListModel {
  TodayListModel() = default;
  TodayListModel(QString sn, QString server, QString ip, QString bind_time, QString country,
                 QString state, QString city, QString postal);

  QString sn{};
  QString server{};
  QString ip{};
  // Unix seconds as decimal text; "null" for an entry read without one.
  QString bind_time = QStringLiteral("null");
  QString country{};
  QString state{};
  QString city{};
  QString postal{};
  std::optional<QString> username{};
  std::optional<QString> name{};
  std::optional<QString> continent{};
  std::optional<QString> iso{};
  std::optional<QString> server_ip{};
  std::optional<QString> session_id{};
  std::optional<int> type{};
  std::optional<QString> status{};
  std::optional<QString> ping{};
  std::optional<bool> usable{};
  std::optional<QString> code{};
  std::optional<QString> area{};
  std::optional<QString> isp{};
  std::optional<QString> online{};
  std::optional<QString> forward{};
  std::optional<double> expire_time{};
  std::optional<QString> server_region{};
  std::optional<bool> isIPBind{};
  std::optional<QString> BindPort{};
  std::optional<bool> isBind{};
  std::optional<int> port{};
  std::optional<int> sotr{};
  std::optional<QString> operatorName{};
  std::optional<QString> poolTag{};

  // Screen state only, never written to JSON.
  std::optional<bool> showApiTag{};
  std::optional<bool> showTrafficTag{};
  std::optional<bool> isFavorite{};
  // Local time "MM-dd HH:mm:ss" at which a bound entry was first seen offline.
  std::optional<QString> invalidTime{};
  std::optional<bool> invalidTimeSet{};

  static TodayListModel fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace kiv::ui
