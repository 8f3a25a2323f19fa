// Today lists and API history of the locally kept lists.
#include "utils/local_storage.h"

#include "common/config.h"
#include "common/setting_keys.h"
#include "utils/key_value_store.h"
#include "utils/local_storage_support.h"
#include "utils/public_methods.h"
#include "utils/unix_clock.h"

namespace kiv::ui {

using namespace local_storage_support;

namespace {

constexpr char kTodayTag[] = "[TodayList][local_storage]";
constexpr char kApiTag[] = "[TodayList][local_api]";
constexpr char kHistoryTag[] = "[ApiHistory][local_storage]";

int ispNonEmpty(const QList<TodayListModel>& list) {
  int count = 0;
  for (const auto& entry : list) {
    if (!entry.isp.value_or(QString()).trimmed().isEmpty()) ++count;
  }
  return count;
}

QString totalLine(const char* tag, const char* operation, const QList<TodayListModel>& list) {
  return QStringLiteral("%1[%2] total=%3 isp_nonempty=%4")
      .arg(QLatin1String(tag), QLatin1String(operation))
      .arg(list.size())
      .arg(ispNonEmpty(list));
}

// Entries younger than the effective time, in stored order; entries whose
// bind time is not a number cannot be aged and stay.
std::optional<QList<TodayListModel>> readAgedList(const QString& key, const char* tag) {
  const auto array = storedArray(key, tag);
  if (!array) return std::nullopt;
  QList<TodayListModel> entries = readReadable<TodayListModel>(*array, tag);
  const qint64 effectiveSeconds = getEffectiveSeconds();
  entries.removeIf([&](const TodayListModel& entry) {
    const auto age = secondsSince(entry.bind_time);
    return age && *age >= effectiveSeconds;
  });
  debugLine(totalLine(tag, "get", entries));
  return entries;
}

void storeList(const QString& key, const QList<TodayListModel>& list) {
  storeJson(key, model_json::arrayOf(list));
}

}  // namespace

std::optional<QList<TodayListModel>> getTodayList() {
  return readAgedList(todayListKey(), kTodayTag);
}

void updateTodayList(const QList<TodayListModel>& list) {
  storeList(todayListKey(), list);
  debugLine(totalLine(kTodayTag, "update", list));
}

void addTodayList(const TodayListModel& entry) {
  const QString key = todayListKey();
  // The stored elements are kept as they are, readable or not.
  Json array = storedArray(key, kTodayTag).value_or(Json::array());
  array.insert(array.begin(), entry.toJson());
  storeJson(key, array);
  const QString port =
      entry.port ? QString::number(*entry.port) : entry.BindPort.value_or(QString());
  debugLine(QStringLiteral("%1[add] ip=%2 isp=%3 bind_time=%4 port=%5")
                .arg(QLatin1String(kTodayTag), entry.ip, shown(entry.isp), entry.bind_time, port));
}

std::optional<QList<TodayListModel>> getAPITodayList() {
  return readAgedList(apiTodayListKey(), kApiTag);
}

void updateAPITodayList(const QList<TodayListModel>& list) {
  storeList(apiTodayListKey(), list);
  debugLine(totalLine(kApiTag, "update", list));
}

void addAPITodayList(const TodayListModel& entry, std::optional<int> port) {
  const QString key = apiTodayListKey();
  auto array = storedArray(key, kApiTag);
  if (!array) {
    storeJson(key, Json::array({entry.toJson()}));
  } else {
    // A local port serves one line at a time: the older entries on this port
    // lose it. Without a port nothing is freed.
    bool clearedAny = false;
    for (Json& element : *array) {
      if (!port || !element.is_object()) continue;
      const auto stored = element.find("port");
      if (stored == element.end() || !stored->is_number_integer() || *stored != *port) continue;
      element["BindPort"] = "";
      element["port"] = 0;
      element["isBind"] = false;
      clearedAny = true;
      debugLine(QStringLiteral("%1[clear_prev_port] prev_ip=%2 prev_bind=%3 prev_port=%4")
                    .arg(QLatin1String(kApiTag), model_json::anyAsText(element, "ip"),
                         model_json::anyAsText(element, "bind_time"))
                    .arg(*port));
    }
    array->insert(array->begin(), entry.toJson());
    storeJson(key, *array);
    debugLine(QStringLiteral("%1[add_saved] ip=%2 port=%3 cleared_prev=%4 total=%5")
                  .arg(QLatin1String(kApiTag), entry.ip, shown(port),
                       clearedAny ? QStringLiteral("true") : QStringLiteral("false"))
                  .arg(array->size()));
  }
  debugLine(QStringLiteral("%1[add] ip=%2 isp=%3 port=%4")
                .arg(QLatin1String(kApiTag), entry.ip, shown(entry.isp), shown(port)));
}

void RemoveLocaAPITodayList() { KeyValueStore::shared().remove(apiTodayListKey()); }

void removeAPIMoreThanSeconds(QList<TodayListModel>& list, qint64 seconds) {
  removeMoreThanSeconds(list, seconds);
  updateAPITodayList(list);
}

std::optional<QList<TodayListModel>> getApiHistoryList() {
  const auto array = storedArray(QString::fromLatin1(setting::kApiHistoryList.name), kHistoryTag);
  if (!array) return std::nullopt;
  return readReadable<TodayListModel>(*array, kHistoryTag);
}

void updateApiHistoryList(const QList<TodayListModel>& list) {
  storeList(QString::fromLatin1(setting::kApiHistoryList.name), list);
}

void addApiHistoryList(const QList<TodayListModel>& entries) {
  const QString key = QString::fromLatin1(setting::kApiHistoryList.name);
  Json array = storedArray(key, kHistoryTag).value_or(Json::array());
  for (const auto& entry : entries) array.insert(array.begin(), entry.toJson());
  storeJson(key, array);
}

}  // namespace kiv::ui
