// The local port table of the locally kept lists: one row per local port,
// free or bound, kept under "PortForwardListData".
#include <algorithm>
#include <limits>

#include "common/setting_keys.h"
#include "model/decimal_text.h"
#include "utils/clock.h"
#include "utils/key_value_store.h"
#include "utils/line_identity.h"
#include "utils/local_storage.h"
#include "utils/local_storage_support.h"

namespace kiv::ui {

using namespace local_storage_support;

namespace {

constexpr char kTableTag[] = "[PortForward]";
// Ports end at 65535; bounding the rows also keeps an absurd stored range
// from building millions of them.
constexpr qint64 kHighestPort = 65535;
constexpr qint64 kMostRows = 65536;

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

// Free rows for first..last in ascending order.
QList<PortForwardModel> freeRows(qint64 first, qint64 last) {
  QList<PortForwardModel> rows;
  for (qint64 i = 0; first + i <= last && first + i <= kHighestPort && i < kMostRows; ++i) {
    rows.append(PortForwardModel::freeRow(QString::number(first + i)));
  }
  return rows;
}

QList<PortForwardModel> defaultRows(const PortRange& range) {
  return freeRows(range.begin, qint64(range.begin) + range.count - 1);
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

int usedCount(const QList<PortForwardModel>& rows) {
  return static_cast<int>(std::count_if(rows.begin(), rows.end(),
                                        [](const PortForwardModel& row) { return row.isUsed(); }));
}

qint64 portNumber(const PortForwardModel& row) { return readDecimalInteger(row.port).value_or(0); }

// The row's bind time is the binding of its present line: a line bound again
// to the same port (as after every engine start) keeps it.
void bind(PortForwardModel& row, int type, const std::optional<QString>& bindIP,
          const std::optional<QString>& city, const std::optional<QString>& country,
          const PortBinding& binding, qint64 now) {
  const bool bound = bindIP && !bindIP->isEmpty();
  const bool sameLine = bound && row.isUsed() && *row.bindIP == *bindIP && row.bindTime;
  if (!sameLine) row.bindTime = bound ? std::optional<qint64>(now) : std::nullopt;
  row.type = type;
  row.bindIP = bindIP;
  row.city = city;
  row.Country = country;
  row.lineModel = binding.lineModel;
  row.todayListModel = binding.todayListModel;
  row.favoriteListModel = binding.favoriteListModel;
  row.staticIPModel = binding.staticIPModel;
}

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

// Rows by port text: the first place of a port keeps the last content given
// for it; rows without a port are dropped. Sorted by port number.
QList<PortForwardModel> oneRowPerPort(const QList<PortForwardModel>& stored) {
  QList<PortForwardModel> rows;
  for (const auto& row : stored) {
    if (row.port.isEmpty()) continue;
    const auto same = std::find_if(rows.begin(), rows.end(), [&](const PortForwardModel& kept) {
      return kept.port == row.port;
    });
    if (same != rows.end()) {
      *same = row;
    } else {
      rows.append(row);
    }
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return portNumber(a) < portNumber(b); });
  return rows;
}

// Frees, in `rows`, every row but `port`'s that serves the line; the freed ports.
QStringList freeSameLine(QList<PortForwardModel>& rows, const QString& port,
                         const LineIdentity& line) {
  QStringList freed;
  if (!line.isKnown()) return freed;
  for (PortForwardModel& row : rows) {
    if (row.port == port || !LineIdentity::ofRow(row).sameLineAs(line)) continue;
    debugLine(QStringLiteral("%1[moved] the line of port=%2 now serves port=%3; freed")
                  .arg(QLatin1String(kTableTag), row.port, port));
    freed.append(row.port);
    row = PortForwardModel::freeRow(row.port);
  }
  return freed;
}

// Binds the row of `port` in `rows`, appending one when there is none.
void bindInTable(QList<PortForwardModel>& rows, int type, const QString& port,
                 const TodayListModel& entry, qint64 now) {
  const auto match = std::find_if(rows.begin(), rows.end(),
                                  [&](const PortForwardModel& row) { return row.port == port; });
  PortForwardModel* row = match != rows.end() ? &*match : nullptr;
  if (row == nullptr) {
    rows.append(PortForwardModel::freeRow(port));
    row = &rows.last();
  }
  bind(*row, type, entry.ip, entry.city, entry.country, {.todayListModel = entry}, now);
}

// The rows inside the range, and the bound rows outside it.
QList<PortForwardModel> cutToRange(const QList<PortForwardModel>& rows, const PortRange& range) {
  const qint64 last = qint64(range.begin) + range.count - 1;
  QList<PortForwardModel> kept;
  for (const auto& row : rows) {
    const auto port = readDecimalInteger(row.port);
    if ((port && *port >= range.begin && *port <= last) || row.isUsed()) kept.append(row);
  }
  return kept;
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

  if (!stored) {
    QList<PortForwardModel> rows = defaultRows(storedRange(store_));
    const auto match = std::find_if(rows.begin(), rows.end(),
                                    [&](const PortForwardModel& row) { return row.port == port; });
    if (match != rows.end()) {
      bind(*match, type, bindIP, city, country, binding, clock_.unixSeconds());
      debugLine(QStringLiteral("[updatePortForwardList] set ") + bindingText(*match));
      storeRows(store_, rows);
    } else {
      // A port outside the range leads the stored table but is returned last.
      PortForwardModel added = PortForwardModel::freeRow(port);
      bind(added, type, bindIP, city, country, binding, clock_.unixSeconds());
      debugLine(QStringLiteral("[updatePortForwardList][init] append new ") + bindingText(added));
      storeRows(store_, QList<PortForwardModel>{added} + rows);
      rows.append(added);
    }
    debugLine(sizeLine("update_init", rows));
    return rows;
  }

  QList<PortForwardModel> rows = oneRowPerPort(*stored);
  const auto match = std::find_if(rows.begin(), rows.end(),
                                  [&](const PortForwardModel& row) { return row.port == port; });
  if (match != rows.end()) {
    bind(*match, type, bindIP, city, country, binding, clock_.unixSeconds());
    debugLine(QStringLiteral("[updatePortForwardList] set ") + bindingText(*match));
  } else {
    PortForwardModel added = PortForwardModel::freeRow(port);
    bind(added, type, bindIP, city, country, binding, clock_.unixSeconds());
    debugLine(QStringLiteral("[updatePortForwardList] append new ") + bindingText(added));
    rows.append(added);
  }
  storeRows(store_, rows);
  debugLine(sizeLine("update", rows));
  return rows;
}

QList<PortForwardModel> LocalStorage::updateBeginPortAndEndPort(int first, int last) {
  QList<PortForwardModel> used;
  for (const auto& row : storedRows(store_).value_or(QList<PortForwardModel>())) {
    if (row.isUsed()) used.append(row);
  }
  QList<PortForwardModel> rangeRows;
  for (PortForwardModel& row : freeRows(first, last)) {
    const auto bound = std::find_if(used.begin(), used.end(),
                                    [&](const PortForwardModel& u) { return u.port == row.port; });
    if (bound != used.end()) {
      rangeRows.append(*bound);
      used.erase(bound);
    } else {
      rangeRows.append(row);
    }
  }
  const QList<PortForwardModel> rows = used + rangeRows;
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
  const QList<PortForwardModel> rows = cutToRange(*stored, range);
  storeRows(store_, rows);
  debugLine(rangeLine("reload", range, rows.size()) +
            QStringLiteral(" used=%1").arg(usedCount(rows)));
  return rows;
}

bool LocalStorage::rebuildUnreadablePortForwardList() {
  if (!readWholePortForwardList().isUnreadable()) return false;
  QList<PortForwardModel> rows = defaultRows(storedRange(store_));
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
      bindInTable(rows, kPortFromToday, portText, *entry, now);
      freeSameLine(rows, portText, LineIdentity::ofSerial(entry->sn));
      ++bound;
    }
  }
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
  auto rows = storedRows(store_).value_or(QList<PortForwardModel>());
  if (!freeSameLine(rows, port, line).isEmpty()) storeRows(store_, rows);
  return rows;
}

QList<PortForwardModel> LocalStorage::bindReportedLines(const QList<TodayListModel>& entries) {
  const PortRange range = storedRange(store_);
  const auto stored = storedRows(store_);
  QList<PortForwardModel> rows = stored ? oneRowPerPort(*stored) : defaultRows(range);
  const qint64 now = clock_.unixSeconds();
  for (const TodayListModel& entry : entries) {
    if (!entry.port || *entry.port < 1) continue;
    const QString port = QString::number(*entry.port);
    bindInTable(rows, kPortFromToday, port, entry, now);
    freeSameLine(rows, port, LineIdentity::ofSerial(entry.sn));
    debugLine(QStringLiteral("[UDP][_addTodayListItems][port_forward_sync] port=") + port +
              QStringLiteral(" ip=") + entry.ip);
  }
  rows = cutToRange(rows, range);
  storeRows(store_, rows);
  debugLine(sizeLine("report", rows));
  return rows;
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
  for (auto& row : *stored) {
    if (row.port == port) row = PortForwardModel::freeRow(row.port);
  }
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
  for (auto& row : *stored) row = PortForwardModel::freeRow(row.port);
  storeRows(store_, *stored);
  debugLine(QStringLiteral("%1[free_all] size=%2 used_after=%3")
                .arg(QLatin1String(kTableTag))
                .arg(stored->size())
                .arg(usedCount(*stored)));
  return *stored;
}

}  // namespace kiv::ui
