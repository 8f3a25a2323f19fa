/*
 * Edits an in-memory list of port rows: builds it from a number range, merges duplicates, and
 * binds, frees or drops rows. Binding goes through take, which decides whether a row's bind time
 * survives. Ports are matched as text and read as numbers only for sorting and range checks.
 * keepOneRowPerPort sorts, whereas bindOrAppend adds at the end.
 */
#include "model/port_table.h"

#include <algorithm>

#include "model/decimal_text.h"

namespace kiv::ui {
namespace {

// Ports end at 65535; bounding the rows also keeps an absurd stored range
// from building millions of them.
constexpr qint64 kHighestPort = 65535;
// Needed beside the port bound, which a far negative first would pass for a very long time. Ports
// 0 to 65535 make exactly 65536 rows, so a full table still fits.
constexpr qint64 kMostRows = 65536;

// Text that is no decimal integer counts as 0, so such rows sort to the front.
qint64 portNumberOf(const PortForwardModel& row) {
  return readDecimalInteger(row.port).value_or(0);
}

void take(PortForwardModel& row, const RowValues& values, qint64 now) {
  const bool bound = values.bindIP && !values.bindIP->isEmpty();
  // Must be compared before bindIP is overwritten below. For a used row with time 100 and now at
  // 200, the same address keeps 100, another gets 200, and an empty one clears the time.
  const bool sameLine = bound && row.isUsed() && *row.bindIP == *values.bindIP && row.bindTime;
  if (!sameLine) row.bindTime = bound ? std::optional<qint64>(now) : std::nullopt;
  row.type = values.type;
  row.bindIP = values.bindIP;
  row.city = values.city;
  row.Country = values.country;
  row.lineModel = values.binding.lineModel;
  row.todayListModel = values.binding.todayListModel;
  row.favoriteListModel = values.binding.favoriteListModel;
  row.staticIPModel = values.binding.staticIPModel;
}

}  // namespace

PortTable PortTable::ofRange(qint64 first, qint64 last) {
  QList<PortForwardModel> rows;
  for (qint64 i = 0; first + i <= last && first + i <= kHighestPort && i < kMostRows; ++i) {
    rows.append(PortForwardModel::freeRow(QString::number(first + i)));
  }
  return PortTable(rows);
}

int PortTable::usedCount() const {
  return int(std::count_if(rows_.begin(), rows_.end(),
                           [](const PortForwardModel& row) { return row.isUsed(); }));
}

void PortTable::keepOneRowPerPort() {
  QList<PortForwardModel> rows;
  for (const auto& row : rows_) {
    if (row.port.isEmpty()) continue;
    const auto same = std::find_if(rows.begin(), rows.end(), [&](const PortForwardModel& kept) {
      return kept.port == row.port;
    });
    // The later row takes the earlier one's place: 9001 (A), 9000, 9001 (B) ends as 9000, 9001 (B)
    // after the sort.
    if (same != rows.end()) {
      *same = row;
    } else {
      rows.append(row);
    }
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return portNumberOf(a) < portNumberOf(b); });
  rows_ = rows;
}

PortForwardModel* PortTable::bind(const QString& port, const RowValues& values, qint64 now) {
  const auto match = std::find_if(rows_.begin(), rows_.end(),
                                  [&](const PortForwardModel& row) { return row.port == port; });
  if (match == rows_.end()) return nullptr;
  take(*match, values, now);
  return &*match;
}

PortForwardModel& PortTable::bindOrAppend(const QString& port, const RowValues& values,
                                          qint64 now) {
  if (PortForwardModel* row = bind(port, values, now)) return *row;
  rows_.append(PortForwardModel::freeRow(port));
  take(rows_.last(), values, now);
  return rows_.last();
}

void PortTable::coverRange(int first, int last) {
  QList<PortForwardModel> used;
  for (const auto& row : rows_) {
    if (row.isUsed()) used.append(row);
  }
  QList<PortForwardModel> rangeRows;
  // Naming the member directly keeps the temporary table alive for the whole loop; going through
  // rows(), which returns a reference, would not before C++23.
  for (PortForwardModel& row : ofRange(first, last).rows_) {
    const auto bound = std::find_if(used.begin(), used.end(),
                                    [&](const PortForwardModel& u) { return u.port == row.port; });
    if (bound != used.end()) {
      rangeRows.append(*bound);
      // Removed so that used ends up holding the rows outside the range: 8000 and 9001 bound, with
      // range 9000 to 9002, give 8000, 9000, 9001, 9002.
      used.erase(bound);
    } else {
      rangeRows.append(row);
    }
  }
  rows_ = used + rangeRows;
}

void PortTable::cutToRange(qint64 first, qint64 last) {
  QList<PortForwardModel> kept;
  for (const auto& row : rows_) {
    const auto port = readDecimalInteger(row.port);
    if ((port && *port >= first && *port <= last) || row.isUsed()) kept.append(row);
  }
  rows_ = kept;
}

void PortTable::freeRow(const QString& port) {
  for (auto& row : rows_) {
    if (row.port == port) row = PortForwardModel::freeRow(row.port);
  }
}

void PortTable::freeAll() {
  for (auto& row : rows_) row = PortForwardModel::freeRow(row.port);
}

QStringList PortTable::freeOtherRowsOfLine(
    const QString& port, const std::function<bool(const PortForwardModel&)>& servesLine) {
  QStringList freed;
  for (PortForwardModel& row : rows_) {
    if (row.port == port || !servesLine(row)) continue;
    freed.append(row.port);
    row = PortForwardModel::freeRow(row.port);
  }
  return freed;
}

void PortTable::releaseRows(const QStringList& ports) {
  for (PortForwardModel& row : rows_) {
    if (!ports.contains(row.port)) continue;
    // Set to empty text rather than reset; take counts both as unbound.
    row.bindIP = QString();
    row.city = QString();
    row.bindTime.reset();
  }
}

}  // namespace kiv::ui
