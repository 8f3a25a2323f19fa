// Today lists and API history of the locally kept lists.
#include "utils/local_storage.h"

#include "common/setting_keys.h"
#include "utils/clock.h"
#include "utils/key_value_store.h"
#include "utils/local_storage_support.h"
#include "utils/public_methods.h"

namespace kiv::ui {

using namespace local_storage_support;

namespace {

constexpr char kTodayTag[] = "[TodayList][local_storage]";
constexpr char kApiTag[] = "[TodayList][local_api]";
constexpr char kHistoryTag[] = "[ApiHistory][local_storage]";

// An isp that is absent or only blanks counts as empty; the count serves the debug line alone.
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
std::optional<QList<TodayListModel>> readAgedList(const KeyValueStore& store, const QString& key,
                                                  const char* tag, qint64 effectiveSeconds,
                                                  qint64 now) {
  const auto array = storedArray(store, key, tag);
  // None is passed on as none, so a caller can tell a list that is not stored from one whose
  // entries have all aged out.
  if (!array) return std::nullopt;
  QList<TodayListModel> entries = readReadable<TodayListModel>(*array, tag);
  // Only the list read here shrinks; nothing is written back, so aged entries stay in the store
  // until a later write replaces them.
  entries.removeIf([&](const TodayListModel& entry) {
    const auto age = secondsSince(entry.bind_time, now);
    // With a limit of 86400 an entry aged 86399 seconds stays and one aged 86400 goes; without an
    // age the test is false and the entry stays.
    return age && *age >= effectiveSeconds;
  });
  debugLine(totalLine(tag, "get", entries));
  return entries;
}

void storeList(KeyValueStore& store, const QString& key, const QList<TodayListModel>& list) {
  storeJson(store, key, model_json::arrayOf(list));
}

}  // namespace

std::optional<QList<TodayListModel>> LocalStorage::getTodayList() const {
  return readAgedList(store_, todayListKey(*this), kTodayTag, getEffectiveSeconds(),
                      clock_.unixSeconds());
}

// The stored text is replaced whole, so a list that came from getTodayList and is saved here loses
// its aged and unreadable entries for good.
void LocalStorage::updateTodayList(const QList<TodayListModel>& list) {
  storeList(store_, todayListKey(*this), list);
  debugLine(totalLine(kTodayTag, "update", list));
}

void LocalStorage::addTodayList(const TodayListModel& entry) {
  const QString key = todayListKey(*this);
  // The stored elements are kept as they are, readable or not.
  Json array = storedArray(store_, key, kTodayTag).value_or(Json::array());
  // Added on the raw JSON, not through getTodayList, which would drop aged entries. Nothing is
  // trimmed here; ageing is left to the reads.
  array.insert(array.begin(), entry.toJson());
  storeJson(store_, key, array);
  const QString port =
      entry.port ? QString::number(*entry.port) : entry.BindPort.value_or(QString());
  debugLine(QStringLiteral("%1[add] ip=%2 isp=%3 bind_time=%4 port=%5")
                .arg(QLatin1String(kTodayTag), entry.ip, shown(entry.isp), entry.bind_time, port));
}

std::optional<QList<TodayListModel>> LocalStorage::getAPITodayList() const {
  return readAgedList(store_, apiTodayListKey(*this), kApiTag, getEffectiveSeconds(),
                      clock_.unixSeconds());
}

void LocalStorage::updateAPITodayList(const QList<TodayListModel>& list) {
  storeList(store_, apiTodayListKey(*this), list);
  debugLine(totalLine(kApiTag, "update", list));
}

namespace {

// addAPITodayList on a stored array (none when nothing is stored), in memory.
Json withApiEntry(std::optional<Json> array, const TodayListModel& entry,
                  std::optional<int> port) {
  if (!array) return Json::array({entry.toJson()});
  // A local port serves one line at a time: the older entries on this port
  // lose it. Without a port nothing is freed.
  bool clearedAny = false;
  // Runs before the new entry goes in, since that entry may carry the same port and would
  // otherwise be cleared too. There is no early exit: each older entry on the port is freed.
  for (Json& element : *array) {
    if (!port || !element.is_object()) continue;
    const auto stored = element.find("port");
    // Only a port stored as a JSON integer matches; one stored as text leaves the entry untouched.
    if (stored == element.end() || !stored->is_number_integer() || *stored != *port) continue;
    // The element is edited in place, so its other fields, even ones the record type does not
    // know, survive.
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
  debugLine(QStringLiteral("%1[add_saved] ip=%2 port=%3 cleared_prev=%4 total=%5")
                .arg(QLatin1String(kApiTag), entry.ip, shown(port),
                     clearedAny ? QStringLiteral("true") : QStringLiteral("false"))
                .arg(array->size()));
  return *array;
}

// Freed entries carry port 0, so 0 must count as no port; otherwise an entry without a port would
// match all of them and clear them again.
std::optional<int> portOf(const TodayListModel& entry) {
  return entry.port && *entry.port > 0 ? entry.port : std::nullopt;
}

}  // namespace

// The port to free comes from the argument, not from the entry, and the entry is stored with
// whatever port fields it has.
void LocalStorage::addAPITodayList(const TodayListModel& entry, std::optional<int> port) {
  const QString key = apiTodayListKey(*this);
  storeJson(store_, key, withApiEntry(storedArray(store_, key, kApiTag), entry, port));
  debugLine(QStringLiteral("%1[add] ip=%2 isp=%3 port=%4")
                .arg(QLatin1String(kApiTag), entry.ip, shown(entry.isp), shown(port)));
}

void LocalStorage::addAPITodayEntries(const QList<TodayListModel>& entries) {
  // Besides sparing a write, this guarantees that the loop runs at least once, so the array holds
  // a value when it is stored below.
  if (entries.isEmpty()) return;
  const QString key = apiTodayListKey(*this);
  std::optional<Json> array = storedArray(store_, key, kApiTag);
  for (const TodayListModel& entry : entries) {
    // Each round builds on the one before, so entries of one batch also free each other's ports: A
    // then B, both on 30001, ends with B first on 30001 and A behind it with port 0.
    array = withApiEntry(std::move(array), entry, portOf(entry));
    debugLine(QStringLiteral("%1[add] ip=%2 isp=%3 port=%4")
                  .arg(QLatin1String(kApiTag), entry.ip, shown(entry.isp), shown(portOf(entry))));
  }
  storeJson(store_, key, *array);
}

// Drops the key itself, so the next getAPITodayList should give none rather than an empty list.
void LocalStorage::RemoveLocaAPITodayList() { store_.remove(apiTodayListKey(*this)); }

// The caller's list is cut first and then replaces the stored one, so entries it lacks are lost
// from the store as well.
void LocalStorage::removeAPIMoreThanSeconds(QList<TodayListModel>& list, qint64 seconds) {
  removeMoreThanSeconds(list, seconds, clock_.unixSeconds());
  updateAPITodayList(list);
}

namespace {

// The history's entries of the effective time, at most the limit, newest first.
Json keptHistory(const Json& array, qint64 effectiveSeconds, qint64 now) {
  Json kept = Json::array();
  for (const Json& element : array) {
    // Elements come newest first, so stopping at the limit leaves out the oldest ones.
    if (kept.size() >= std::size_t(setting::kApiHistoryLimit)) break;
    // An element that is no object has no age; it is kept and takes up a place within the limit.
    const auto age =
        element.is_object() ? secondsSince(model_json::anyAsText(element, "bind_time"), now)
                            : std::nullopt;
    if (age && *age >= effectiveSeconds) continue;
    kept.push_back(element);
  }
  if (kept.size() < array.size()) {
    debugLine(QStringLiteral("%1[trim] kept=%2 of=%3")
                  .arg(QLatin1String(kHistoryTag))
                  .arg(kept.size())
                  .arg(array.size()));
  }
  return kept;
}

}  // namespace

std::optional<QList<TodayListModel>> LocalStorage::getApiHistoryList() const {
  const auto array =
      storedArray(store_, QString::fromLatin1(setting::kApiHistoryList.name), kHistoryTag);
  if (!array) return std::nullopt;
  // Trimming comes before the records are read, so unreadable elements use up places and the
  // result can be shorter than the limit. The store itself is not changed.
  return readReadable<TodayListModel>(
      keptHistory(*array, getEffectiveSeconds(), clock_.unixSeconds()), kHistoryTag);
}

// Neither age nor limit is applied here; the next read or addition does that.
void LocalStorage::updateApiHistoryList(const QList<TodayListModel>& list) {
  storeList(store_, QString::fromLatin1(setting::kApiHistoryList.name), list);
}

void LocalStorage::addApiHistoryList(const QList<TodayListModel>& entries) {
  const QString key = QString::fromLatin1(setting::kApiHistoryList.name);
  Json array = storedArray(store_, key, kHistoryTag).value_or(Json::array());
  Json added = Json::array();
  // Walking backwards gives the order that adding one by one would: a, b, c are stored as c, b, a,
  // followed by the older elements.
  for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
    added.push_back(entry->toJson());
  }
  added.insert(added.end(), array.begin(), array.end());
  // Trimmed after joining, so new entries push out the oldest stored ones once the limit is
  // reached.
  storeJson(store_, key, keptHistory(added, getEffectiveSeconds(), clock_.unixSeconds()));
}

}  // namespace kiv::ui
