// The local port table of the locally kept lists: one row per local port,
// free or bound, kept under "PortForwardListData".
#include <algorithm>
#include <limits>

#include "common/setting_keys.h"
#include "model/decimal_text.h"
#include "model/port_table.h"
#include "utils/clock.h"
#include "utils/key_value_store.h"
#include "utils/line_identity.h"
#include "utils/local_storage.h"
#include "utils/local_storage_support.h"

namespace kiv::ui {

using namespace local_storage_support;

namespace {

constexpr char kTableTag[] = "[PortForward]";
constexpr qint64 kHighestPort = 65535;

QString tableKey() { return QString::fromLatin1(setting::kPortForwardListData.name); }

struct PortRange {
  int begin = setting::kPortTableFallbackBegin;
  int count = setting::kPortTableFallbackCount;
};

// A stored range value; the fallback when absent or not a decimal integer
// that fits an int (the settings pane stores only checked values).
int rangeValue(const KeyValueStore& store, const setting::TextKey& key, int fallback) {
  const auto stored = store.text(QString::fromLatin1(key.name));
  if (!stored) return fallback;
  const auto value = readDecimalInteger(*stored);
  if (!value || *value < std::numeric_limits<int>::min() ||
      *value > std::numeric_limits<int>::max()) {
    debugLine(QStringLiteral("%1 stored %2 is not a number; using %3")
                  .arg(QLatin1String(kTableTag), QLatin1String(key.name))
                  .arg(fallback));
    return fallback;
  }
  return static_cast<int>(*value);
}

PortRange storedRange(const KeyValueStore& store) {
  return {rangeValue(store, setting::kBeginPort, setting::kPortTableFallbackBegin),
          rangeValue(store, setting::kPortNum, setting::kPortTableFallbackCount)};
}

qint64 lastOf(const PortRange& range) { return qint64(range.begin) + range.count - 1; }

QList<PortForwardModel> defaultRows(const PortRange& range) {
  return PortTable::ofRange(range.begin, lastOf(range)).rows();
}

// The stored rows; none when nothing (or nothing readable as a list) is
// stored. Rows that do not read are left out.
std::optional<QList<PortForwardModel>> storedRows(const KeyValueStore& store) {
  const auto array = storedArray(store, tableKey(), kTableTag);
  if (!array) return std::nullopt;
  return readReadable<PortForwardModel>(*array, kTableTag);
}

void storeRows(KeyValueStore& store, const QList<PortForwardModel>& rows) {
  storeJson(store, tableKey(), model_json::arrayOf(rows));
}

int usedCount(const QList<PortForwardModel>& rows) { return PortTable(rows).usedCount(); }

QString bindingText(const PortForwardModel& row) {
  return QStringLiteral("port=%1 -> ip=%2 type=%3 city=%4 country=%5")
      .arg(row.port, shown(row.bindIP), shown(row.type), shown(row.city), shown(row.Country));
}

QString sizeLine(const char* operation, const QList<PortForwardModel>& rows) {
  const PortForwardModel* last = rows.isEmpty() ? nullptr : &rows.last();
  return QStringLiteral("%1[%2] size=%3 used=%4 last_port=%5 last_ip=%6")
      .arg(QLatin1String(kTableTag), QLatin1String(operation))
      .arg(rows.size())
      .arg(usedCount(rows))
      .arg(last ? last->port : QStringLiteral("null"), last ? shown(last->bindIP) : "null");
}

QString rangeLine(const char* operation, const PortRange& range, qsizetype size) {
  return QStringLiteral("%1[%2] begin=%3 num=%4 size=%5")
      .arg(QLatin1String(kTableTag), QLatin1String(operation))
      .arg(range.begin)
      .arg(range.count)
      .arg(size);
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
                  .arg(QLatin1String(kTableTag), other, port));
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
void cutToRange(PortTable& table, const PortRange& range) {
  table.cutToRange(range.begin, lastOf(range));
}

// The port an entry is bound to: its port, else its port text.
std::optional<int> boundPortOf(const TodayListModel& entry) {
  if (entry.isBind == false) return std::nullopt;
  if (entry.port && *entry.port > 0) return entry.port;
  const auto text = entry.BindPort ? readDecimalInteger(*entry.BindPort) : std::nullopt;
  if (!text || *text < 1 || *text > kHighestPort) return std::nullopt;
  return int(*text);
}

}  // namespace

QList<PortForwardModel> LocalStorage::getPortForwardList() {
  const auto text = store_.text(tableKey());
  // Also "[]": an empty table is rebuilt from the range.
  const auto rows = text && text->size() >= 3 ? storedRows(store_) : std::nullopt;
  if (!rows) {
    const PortRange range = storedRange(store_);
    const auto defaults = defaultRows(range);
    storeRows(store_, defaults);
    debugLine(rangeLine("init", range, defaults.size()));
    return defaults;
  }
  debugLine(QStringLiteral("%1[get] size=%2 used=%3")
                .arg(QLatin1String(kTableTag))
                .arg(rows->size())
                .arg(usedCount(*rows)));
  return *rows;
}

QList<PortForwardModel> LocalStorage::updatePortForwardList(int type, const QString& port,
                                                            const std::optional<QString>& bindIP,
                                                            const std::optional<QString>& city,
                                                            const std::optional<QString>& country,
                                                            const PortBinding& binding) {
  auto stored = storedRows(store_);
  const auto portValue = readDecimalInteger(port);
  if (!portValue || *portValue < 1) {
    debugLine(QStringLiteral("[updatePortForwardList] skip invalid port=%1 bindIP=%2 type=%3 "
                             "city=%4 country=%5")
                  .arg(port, shown(bindIP))
                  .arg(type)
                  .arg(shown(city), shown(country)));
    return stored ? *stored : defaultRows(storedRange(store_));
  }
  const RowValues values{
      .type = type, .bindIP = bindIP, .city = city, .country = country, .binding = binding};
  const qint64 now = clock_.unixSeconds();

  if (!stored) {
    PortTable table(defaultRows(storedRange(store_)));
    if (const PortForwardModel* row = table.bind(port, values, now)) {
      debugLine(QStringLiteral("[updatePortForwardList] set ") + bindingText(*row));
      storeRows(store_, table.rows());
    } else {
      // A port outside the range leads the stored table but is returned last.
      const QList<PortForwardModel> rangeRows = table.rows();
      const PortForwardModel added = table.bindOrAppend(port, values, now);
      debugLine(QStringLiteral("[updatePortForwardList][init] append new ") + bindingText(added));
      storeRows(store_, QList<PortForwardModel>{added} + rangeRows);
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
  storeRows(store_, table.rows());
  debugLine(sizeLine("update", table.rows()));
  return table.rows();
}

QList<PortForwardModel> LocalStorage::updateBeginPortAndEndPort(int first, int last) {
  PortTable table(storedRows(store_).value_or(QList<PortForwardModel>()));
  table.coverRange(first, last);
  const QList<PortForwardModel>& rows = table.rows();
  storeRows(store_, rows);
  debugLine(QStringLiteral("%1[range_update] begin=%2 end=%3 size=%4 used=%5")
                .arg(QLatin1String(kTableTag))
                .arg(first)
                .arg(last)
                .arg(rows.size())
                .arg(usedCount(rows)));
  return rows;
}

QList<PortForwardModel> LocalStorage::updateSetPort() {
  const PortRange range = storedRange(store_);
  const auto stored = storedRows(store_);
  if (!stored) {
    const auto defaults = defaultRows(range);
    storeRows(store_, defaults);
    debugLine(rangeLine("reload_init", range, defaults.size()));
    return defaults;
  }
  PortTable table(*stored);
  cutToRange(table, range);
  const QList<PortForwardModel>& rows = table.rows();
  storeRows(store_, rows);
  debugLine(rangeLine("reload", range, rows.size()) +
            QStringLiteral(" used=%1").arg(usedCount(rows)));
  return rows;
}

bool LocalStorage::rebuildUnreadablePortForwardList() {
  if (!readWholePortForwardList().isUnreadable()) return false;
  PortTable table(defaultRows(storedRange(store_)));
  const qint64 now = clock_.unixSeconds();
  int bound = 0;
  const auto today = getTodayList().value_or(QList<TodayListModel>());
  const auto api = getAPITodayList().value_or(QList<TodayListModel>());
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
  storeRows(store_, rows);
  debugLine(QStringLiteral("%1[rebuilt] the stored table was unreadable; size=%2 bound=%3 used=%4")
                .arg(QLatin1String(kTableTag))
                .arg(rows.size())
                .arg(bound)
                .arg(usedCount(rows)));
  return true;
}

QList<PortForwardModel> LocalStorage::freeOtherRowsOfLine(const QString& port,
                                                          const LineIdentity& line) {
  PortTable table(storedRows(store_).value_or(QList<PortForwardModel>()));
  if (!freeSameLine(table, port, line).isEmpty()) storeRows(store_, table.rows());
  return table.rows();
}

QList<PortForwardModel> LocalStorage::bindReportedLines(const QList<TodayListModel>& entries) {
  const PortRange range = storedRange(store_);
  const auto stored = storedRows(store_);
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
  storeRows(store_, table.rows());
  debugLine(sizeLine("report", table.rows()));
  return table.rows();
}

QList<PortForwardModel> LocalStorage::freePortForward(const QString& port) {
  auto stored = storedRows(store_);
  if (!stored) {
    const PortRange range = storedRange(store_);
    const auto defaults = defaultRows(range);
    storeRows(store_, defaults);
    debugLine(rangeLine("free_one_init", range, defaults.size()) +
              QStringLiteral(" freed_port=%1").arg(port));
    return defaults;
  }
  PortTable table(*stored);
  table.freeRow(port);
  *stored = table.rows();
  storeRows(store_, *stored);
  debugLine(QStringLiteral("%1[free_one] port=%2 size=%3 used_after=%4")
                .arg(QLatin1String(kTableTag), port)
                .arg(stored->size())
                .arg(usedCount(*stored)));
  return *stored;
}

QList<PortForwardModel> LocalStorage::freePortForwardList() {
  auto stored = storedRows(store_);
  if (!stored) {
    const PortRange range = storedRange(store_);
    const auto defaults = defaultRows(range);
    storeRows(store_, defaults);
    debugLine(rangeLine("free_all_init", range, defaults.size()));
    return defaults;
  }
  PortTable table(*stored);
  table.freeAll();
  *stored = table.rows();
  storeRows(store_, *stored);
  debugLine(QStringLiteral("%1[free_all] size=%2 used_after=%3")
                .arg(QLatin1String(kTableTag))
                .arg(stored->size())
                .arg(usedCount(*stored)));
  return *stored;
}

}  // namespace kiv::ui
