/*
 * Builds one list out of fetched and stored API entries by plain passes over list values, with the
 * time and billing mode handed in. markFetched settles a fetched entry's binding against the port
 * rows, joinWithApiEntries puts the API entries ahead of the fetched ones, and unbindStale takes
 * the port from expired ones. onePerAddress and onePerPort then drop duplicates; ties go to the
 * earlier entry, so the order of the passes decides which one survives.
 */
#include "pages/home/controller/today_list_merge.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <tuple>

#include "model/decimal_text.h"

namespace kiv::ui::today_merge {
namespace {

const QString kOnline = QStringLiteral("Online");

bool isOnline(const TodayListModel& entry) { return entry.status == kOnline; }

QString trimmedIsp(const TodayListModel& entry) { return entry.isp.value_or(QString()).trimmed(); }

// All three fields go together, since a port number left behind would still compete in onePerPort.
void unbind(TodayListModel& entry) {
  entry.isBind = false;
  entry.BindPort = QString();
  entry.port = 0;
}

}  // namespace

std::optional<qint64> bindSeconds(const TodayListModel& entry) {
  return readDecimalInteger(entry.bind_time);
}

// An age equal to the effective time is already too old: with 3600 seconds, a line bound at 1000
// is fresh at 4599 and no longer at 4600.
bool isFresh(const TodayListModel& entry, int effectiveTime, qint64 now) {
  return isOnline(entry) && now - bindSeconds(entry).value_or(0) < effectiveTime;
}

void markFetched(TodayListModel& entry, const QList<PortForwardModel>& rows, int effectiveTime,
                 qint64 now) {
  entry.usable = isFresh(entry, effectiveTime, now);
  // A binding the answer carried is dropped, as the port rows decide it. The port number stays
  // until a row matches or unbindStale clears it.
  entry.isBind = false;
  entry.BindPort = QString();
  if (*entry.usable) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const PortForwardModel& r) {
      return r.bindIP.value_or(QString()) == entry.ip;
    });
    if (row != rows.end()) {
      entry.isBind = true;
      entry.BindPort = row->port;
      const auto number = readDecimalInteger(row->port);
      entry.port = number ? int(*number) : entry.port.value_or(0);
    }
  }
  entry.isp = trimmedIsp(entry);
}

QList<TodayListModel> joinWithApiEntries(const QList<TodayListModel>& fetched,
                                         const QList<TodayListModel>& api, bool ipBilling) {
  QList<TodayListModel> joined;
  for (TodayListModel entry : api) {
    entry.type = 1;
    // A missing flag counts as false, so such an entry is listed in traffic billing only.
    if (entry.isIPBind.value_or(false) == ipBilling) joined.append(entry);
  }
  for (auto it = fetched.crbegin(); it != fetched.crend(); ++it) joined.append(*it);
  return joined;
}

void unbindStale(QList<TodayListModel>& list, int effectiveTime, qint64 now) {
  for (TodayListModel& entry : list) {
    const auto bound = bindSeconds(entry);
    if (!bound) continue;
    entry.usable = isOnline(entry) && now - *bound < effectiveTime;
    if (!*entry.usable) unbind(entry);
  }
}

QList<TodayListModel> onePerAddress(const QList<TodayListModel>& list) {
  QList<TodayListModel> kept;
  QHash<QString, qsizetype> placeOf;
  for (const TodayListModel& entry : list) {
    const auto place = placeOf.constFind(entry.ip);
    if (place == placeOf.cend()) {
      placeOf.insert(entry.ip, kept.size());
      kept.append(entry);
    } else if (trimmedIsp(kept[*place]).isEmpty() && !trimmedIsp(entry).isEmpty()) {
      // The whole entry is replaced, port and type included, but its place stays, so the indexes
      // in placeOf remain right.
      kept[*place] = entry;
    }
  }
  return kept;
}

QList<TodayListModel> onePerPort(QList<TodayListModel> list, int type) {
  if (type == kTrafficType) {
    // Each entry needs its rank before the sort, which dereferences it unchecked.
    for (TodayListModel& entry : list) entry.sotr = entry.isBind.value_or(false) ? 1 : 2;
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return *a.sotr < *b.sotr; });
  } else {
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.bind_time > b.bind_time; });
  }
  QList<TodayListModel> kept;
  QSet<int> ports;
  for (const TodayListModel& entry : list) {
    const int port = entry.port.value_or(0);
    // Ports 5001, 0, 5001, 0 leave 5001, 0, 0.
    if (port > 0 && ports.contains(port)) continue;
    if (port > 0) ports.insert(port);
    kept.append(entry);
  }
  return kept;
}

bool defaultOrderBefore(const TodayListModel& a, const TodayListModel& b) {
  const auto key = [](const TodayListModel& e) {
    const int rank = isOnline(e) ? (e.usable.value_or(false) ? 0 : 1) : 2;
    // The bind time is negated so that the newest comes first in an ascending compare. Binding
    // outweighs the rest: a bound offline entry starts with (0, 2) and precedes an unbound usable
    // one with (1, 0).
    return std::make_tuple(e.isBind.value_or(false) ? 0 : 1, rank, -bindSeconds(e).value_or(0));
  };
  return key(a) < key(b);
}

bool hasApiTag(const QList<TodayListModel>& list) {
  return std::any_of(list.begin(), list.end(),
                     [](const TodayListModel& e) { return e.type == 1 || e.type == 4; });
}

bool hasTrafficTag(const QList<TodayListModel>& list) {
  return std::any_of(list.begin(), list.end(),
                     [](const TodayListModel& e) { return e.type == 3 || e.type == 4; });
}

}  // namespace kiv::ui::today_merge
