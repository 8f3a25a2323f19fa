#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "model/favoriteList_model.h"
#include "model/line_model.h"
#include "model/port_forward_model.h"
#include "model/staticIP_model.h"
#include "model/todayList_model.h"

namespace kiv::ui {

// What a port is bound to; absent models clear the row's models.
struct PortBinding {
  std::optional<FavoriteListModel> favoriteListModel{};
  std::optional<LineModel> lineModel{};
  std::optional<StaticIPModel> staticIPModel{};
  std::optional<TodayListModel> todayListModel{};
};

// What one row takes when it is bound.
struct RowValues {
  int type = kPortFree;
  std::optional<QString> bindIP{};
  std::optional<QString> city{};
  std::optional<QString> country{};
  PortBinding binding{};
};

// The local port table's rows and the rules that change them: one row per
// local port, free or bound, and a row's bind time that of its present
// line. It keeps and tells nothing: its keeper loads the rows, applies these
// operations, then stores and publishes the result.
class PortTable {
 public:
  PortTable() = default;
  explicit PortTable(QList<PortForwardModel> rows) : rows_(std::move(rows)) {}
  // Free rows for first..last in ascending order; none past port 65535, and
  // an absurd range builds no millions of rows.
  static PortTable ofRange(qint64 first, qint64 last);

  const QList<PortForwardModel>& rows() const { return rows_; }
  int usedCount() const;

  // The first place of a port keeps the last content given for it; rows
  // without a port go. Sorted by port number.
  void keepOneRowPerPort();
  // The row of `port` takes the values; none when the table has no such row.
  // The row's bind time stays when the same line is bound again (as after
  // every engine start).
  PortForwardModel* bind(const QString& port, const RowValues& values, qint64 now);
  // As bind, a row for a missing port appended first.
  PortForwardModel& bindOrAppend(const QString& port, const RowValues& values, qint64 now);
  // The table covers first..last: the range's rows, keeping bound ones,
  // after the bound rows outside it.
  void coverRange(int first, int last);
  // The rows inside first..last, and the bound rows outside it.
  void cutToRange(qint64 first, qint64 last);
  // Frees the row of one port, or every row.
  void freeRow(const QString& port);
  void freeAll();
  // Frees every row but `port`'s that serves the line `port` now serves
  // (the engine moved it there); the freed ports.
  QStringList freeOtherRowsOfLine(const QString& port,
                                  const std::function<bool(const PortForwardModel&)>& servesLine);
  // The rows of `ports` lose their line and its bind time; their kind and
  // records stay.
  void releaseRows(const QStringList& ports);

 private:
  QList<PortForwardModel> rows_;
};

}  // namespace kiv::ui
