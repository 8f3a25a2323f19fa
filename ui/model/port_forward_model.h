#pragma once

#include <QString>

#include <optional>

#include "model/favoriteList_model.h"
#include "model/line_model.h"
#include "model/model_json.h"
#include "model/staticIP_model.h"
#include "model/todayList_model.h"

namespace kiv::ui {

// What a port-table row is bound to.
enum PortForwardType : int {
  kPortFree = 0,
  kPortFromLine = 1,
  kPortFromToday = 2,
  kPortFromFavorite = 3,
  kPortFromStaticIP = 4,
};

// One row of the local port table. A free row has type 0, its port and
// nothing else; a row is in use while bindIP is a non-empty text.
struct PortForwardModel {
  std::optional<int> type{};
  // The local port as decimal text.
  QString port{};
  std::optional<QString> bindIP{};
  std::optional<QString> city{};
  std::optional<QString> Country{};
  std::optional<LineModel> lineModel{};
  std::optional<TodayListModel> todayListModel{};
  std::optional<FavoriteListModel> favoriteListModel{};
  std::optional<StaticIPModel> staticIPModel{};
  // When the port was bound to its present line (Unix seconds); kept while
  // the same line is bound again. Stored as "bindTime" only when known.
  std::optional<qint64> bindTime{};

  static PortForwardModel freeRow(const QString& port);
  bool isUsed() const { return bindIP && !bindIP->isEmpty(); }

  static PortForwardModel fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace kiv::ui
