// The rules of the stored port table: each operation reads the stored rows,
// changes them by the port table's rules and stores them again.
#include "pages/home/controller/stored_port_table.h"

#include "model/decimal_text.h"
#include "model/port_table.h"
#include "utils/clock.h"
#include "utils/line_identity.h"
#include "utils/local_storage_support.h"

namespace kiv::ui {

using namespace local_storage_support;

namespace {

constexpr char kStoredTableTag[] = "[PortForward]";
constexpr qint64 kHighestTablePort = 65535;

QList<PortForwardModel> defaultRows(const LocalStorage::PortRange& range) {
  return PortTable::ofRange(range.begin, range.last()).rows();
}

int usedRowCount(const QList<PortForwardModel>& rows) { return PortTable(rows).usedCount(); }

QString bindingText(const PortForwardModel& row) {
  return QStringLiteral("port=%1 -> ip=%2 type=%3 city=%4 country=%5")
      .arg(row.port, shown(row.bindIP), shown(row.type), shown(row.city), shown(row.Country));
}

QString sizeLine(const char* operation, const QList<PortForwardModel>& rows) {
  const PortForwardModel* last = rows.isEmpty() ? nullptr : &rows.last();
  return QStringLiteral("%1[%2] size=%3 used=%4 last_port=%5 last_ip=%6")
      .arg(QLatin1String(kStoredTableTag), QLatin1String(operation))
      .arg(rows.size())
      .arg(usedRowCount(rows))
      .arg(last ? last->port : QStringLiteral("null"), last ? shown(last->bindIP) : "null");
}

QString rangeLine(const char* operation, const LocalStorage::PortRange& range, qsizetype size) {
  return QStringLiteral("%1[%2] begin=%3 num=%4 size=%5")
      .arg(QLatin1String(kStoredTableTag), QLatin1String(operation))
      .arg(range.begin)
      .arg(range.count)
      .arg(size);
}

// Stores the stored range's free rows when no table is stored; the rows.
QList<PortForwardModel> storeDefaultRows(LocalStorage& storage, const char* operation,
                                         const QString& detail = {}) {
  const LocalStorage::PortRange range = storage.storedPortRange();
  const auto defaults = defaultRows(range);
  storage.storePortForwardList(defaults);
  debugLine(rangeLine(operation, range, defaults.size()) + detail);
  return defaults;
}

// Frees, in the table, every row but `port`'s that serves the line; the
// freed ports.
QStringList freeSameLine(PortTable& table, const QString& port, const LineIdentity& line) {
  if (!line.isKnown()) return {};
  const QStringList freed = table.freeOtherRowsOfLine(port, [&line](const PortForwardModel& row) {
    return LineIdentity::ofRow(row).sameLineAs(line);
  });
  for (const QString& other : freed) {
    debugLine(QStringLiteral("%1[moved] the line of port=%2 now serves port=%3; freed")
                  .arg(QLatin1String(kStoredTableTag), other, port));
  }
  return freed;
}

// Binds the row of `port` to a today entry, appending one when there is none.
void bindInTable(PortTable& table, int type, const QString& port, const TodayListModel& entry,
                 qint64 now) {
  table.bindOrAppend(port,
                     {.type = type,
                      .bindIP = entry.ip,
                      .city = entry.city,
                      .country = entry.country,
                      .binding = {.todayListModel = entry}},
                     now);
}

// The rows inside the range, and the bound rows outside it.
void cutToRange(PortTable& table, const LocalStorage::PortRange& range) {
  table.cutToRange(range.begin, range.last());
}

// The port an entry is bound to: its port, else its port text.
std::optional<int> boundPortOf(const TodayListModel& entry) {
  if (entry.isBind == false) return std::nullopt;
  if (entry.port && *entry.port > 0) return entry.port;
  const auto text = entry.BindPort ? readDecimalInteger(*entry.BindPort) : std::nullopt;
  if (!text || *text < 1 || *text > kHighestTablePort) return std::nullopt;
  return int(*text);
}

}  // namespace

StoredPortTable::StoredPortTable(LocalStorage& storage, const Clock& clock)
    : storage_(storage), clock_(clock) {}

QList<PortForwardModel> StoredPortTable::updatePortForwardList(
    int type, const QString& port, const std::optional<QString>& bindIP,
    const std::optional<QString>& city, const std::optional<QString>& country,
    const PortBinding& binding) {
  auto stored = storage_.storedPortForwardRows();
  const auto portValue = readDecimalInteger(port);
  if (!portValue || *portValue < 1) {
    debugLine(QStringLiteral("[updatePortForwardList] skip invalid port=%1 bindIP=%2 type=%3 "
                             "city=%4 country=%5")
                  .arg(port, shown(bindIP))
                  .arg(type)
                  .arg(shown(city), shown(country)));
    return stored ? *stored : defaultRows(storage_.storedPortRange());
  }
  const RowValues values{
      .type = type, .bindIP = bindIP, .city = city, .country = country, .binding = binding};
  const qint64 now = clock_.unixSeconds();

  if (!stored) {
    PortTable table(defaultRows(storage_.storedPortRange()));
    if (const PortForwardModel* row = table.bind(port, values, now)) {
      debugLine(QStringLiteral("[updatePortForwardList] set ") + bindingText(*row));
      storage_.storePortForwardList(table.rows());
    } else {
      // A port outside the range leads the stored table but is returned last.
      const QList<PortForwardModel> rangeRows = table.rows();
      const PortForwardModel added = table.bindOrAppend(port, values, now);
      debugLine(QStringLiteral("[updatePortForwardList][init] append new ") + bindingText(added));
      storage_.storePortForwardList(QList<PortForwardModel>{added} + rangeRows);
    }
    debugLine(sizeLine("update_init", table.rows()));
    return table.rows();
  }

  PortTable table(*stored);
  table.keepOneRowPerPort();
  const PortForwardModel* row = table.bind(port, values, now);
  const bool known = row != nullptr;
  if (!known) row = &table.bindOrAppend(port, values, now);
  debugLine((known ? QStringLiteral("[updatePortForwardList] set ")
                   : QStringLiteral("[updatePortForwardList] append new ")) +
            bindingText(*row));
  storage_.storePortForwardList(table.rows());
  debugLine(sizeLine("update", table.rows()));
  return table.rows();
}

QList<PortForwardModel> StoredPortTable::updateBeginPortAndEndPort(int first, int last) {
  PortTable table(storage_.storedPortForwardRows().value_or(QList<PortForwardModel>()));
  table.coverRange(first, last);
  const QList<PortForwardModel>& rows = table.rows();
  storage_.storePortForwardList(rows);
  debugLine(QStringLiteral("%1[range_update] begin=%2 end=%3 size=%4 used=%5")
                .arg(QLatin1String(kStoredTableTag))
                .arg(first)
                .arg(last)
                .arg(rows.size())
                .arg(usedRowCount(rows)));
  return rows;
}

QList<PortForwardModel> StoredPortTable::updateSetPort() {
  const auto stored = storage_.storedPortForwardRows();
  if (!stored) return storeDefaultRows(storage_, "reload_init");
  const LocalStorage::PortRange range = storage_.storedPortRange();
  PortTable table(*stored);
  cutToRange(table, range);
  const QList<PortForwardModel>& rows = table.rows();
  storage_.storePortForwardList(rows);
  debugLine(rangeLine("reload", range, rows.size()) +
            QStringLiteral(" used=%1").arg(usedRowCount(rows)));
  return rows;
}

bool StoredPortTable::rebuildUnreadablePortForwardList() {
  if (!storage_.readWholePortForwardList().isUnreadable()) return false;
  PortTable table(defaultRows(storage_.storedPortRange()));
  const qint64 now = clock_.unixSeconds();
  int bound = 0;
  const auto today = storage_.getTodayList().value_or(QList<TodayListModel>());
  const auto api = storage_.getAPITodayList().value_or(QList<TodayListModel>());
  // Oldest first, the API today list last: the newest word on a port wins.
  for (const auto* list : {&today, &api}) {
    for (auto entry = list->crbegin(); entry != list->crend(); ++entry) {
      const auto port = boundPortOf(*entry);
      if (!port || entry->ip.isEmpty()) continue;
      const QString portText = QString::number(*port);
      bindInTable(table, kPortFromToday, portText, *entry, now);
      freeSameLine(table, portText, LineIdentity::ofSerial(entry->sn));
      ++bound;
    }
  }
  const QList<PortForwardModel>& rows = table.rows();
  storage_.storePortForwardList(rows);
  debugLine(QStringLiteral("%1[rebuilt] the stored table was unreadable; size=%2 bound=%3 used=%4")
                .arg(QLatin1String(kStoredTableTag))
                .arg(rows.size())
                .arg(bound)
                .arg(usedRowCount(rows)));
  return true;
}

QList<PortForwardModel> StoredPortTable::freeOtherRowsOfLine(const QString& port,
                                                             const LineIdentity& line,
                                                             QStringList* freedPorts) {
  PortTable table(storage_.storedPortForwardRows().value_or(QList<PortForwardModel>()));
  const QStringList freed = freeSameLine(table, port, line);
  if (!freed.isEmpty()) storage_.storePortForwardList(table.rows());
  if (freedPorts) *freedPorts = freed;
  return table.rows();
}

QList<PortForwardModel> StoredPortTable::bindMovedLines(const QList<MovedLine>& lines) {
  const auto stored = storage_.storedPortForwardRows();
  PortTable table(stored ? *stored : defaultRows(storage_.storedPortRange()));
  if (stored) table.keepOneRowPerPort();
  const qint64 now = clock_.unixSeconds();
  for (const MovedLine& moved : lines) {
    const auto port = readDecimalInteger(moved.port);
    if (!port || *port < 1) continue;
    const PortForwardModel& row = table.bindOrAppend(moved.port, moved.values, now);
    debugLine(QStringLiteral("[updatePortForwardList][moved] set ") + bindingText(row));
    freeSameLine(table, moved.port, moved.line);
  }
  storage_.storePortForwardList(table.rows());
  debugLine(sizeLine("moved", table.rows()));
  return table.rows();
}

QList<PortForwardModel> StoredPortTable::bindReportedLines(const QList<TodayListModel>& entries) {
  const LocalStorage::PortRange range = storage_.storedPortRange();
  const auto stored = storage_.storedPortForwardRows();
  PortTable table(stored ? *stored : defaultRows(range));
  if (stored) table.keepOneRowPerPort();
  const qint64 now = clock_.unixSeconds();
  for (const TodayListModel& entry : entries) {
    if (!entry.port || *entry.port < 1) continue;
    const QString port = QString::number(*entry.port);
    bindInTable(table, kPortFromToday, port, entry, now);
    freeSameLine(table, port, LineIdentity::ofSerial(entry.sn));
    debugLine(QStringLiteral("[UDP][_addTodayListItems][port_forward_sync] port=") + port +
              QStringLiteral(" ip=") + entry.ip);
  }
  cutToRange(table, range);
  storage_.storePortForwardList(table.rows());
  debugLine(sizeLine("report", table.rows()));
  return table.rows();
}

QList<PortForwardModel> StoredPortTable::freePortForward(const QString& port) {
  auto stored = storage_.storedPortForwardRows();
  if (!stored) {
    return storeDefaultRows(storage_, "free_one_init", QStringLiteral(" freed_port=%1").arg(port));
  }
  PortTable table(*stored);
  table.freeRow(port);
  *stored = table.rows();
  storage_.storePortForwardList(*stored);
  debugLine(QStringLiteral("%1[free_one] port=%2 size=%3 used_after=%4")
                .arg(QLatin1String(kStoredTableTag), port)
                .arg(stored->size())
                .arg(usedRowCount(*stored)));
  return *stored;
}

QList<PortForwardModel> StoredPortTable::freePortForwardList() {
  auto stored = storage_.storedPortForwardRows();
  if (!stored) return storeDefaultRows(storage_, "free_all_init");
  PortTable table(*stored);
  table.freeAll();
  *stored = table.rows();
  storage_.storePortForwardList(*stored);
  debugLine(QStringLiteral("%1[free_all] size=%2 used_after=%3")
                .arg(QLatin1String(kStoredTableTag))
                .arg(stored->size())
                .arg(usedRowCount(*stored)));
  return *stored;
}

}  // namespace kiv::ui
