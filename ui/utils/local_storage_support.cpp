/*
 * Turns stored text into JSON of the expected shape for the list readers, and JSON back into text
 * for the writers. Both shape readers go through storedValue, which parses, and then check for an
 * array or an object; each failure is logged and comes back as nullopt, with the stored text left
 * in place.
 */
#include "utils/local_storage_support.h"

#include "common/setting_keys.h"
#include "utils/key_value_store.h"
#include "utils/local_storage.h"

namespace kiv::ui::local_storage_support {
namespace {

std::optional<Json> storedValue(const KeyValueStore& store, const QString& key, const char* tag) {
  const auto text = store.text(key);
  if (!text) return std::nullopt;
  auto json = model_json::parse(*text);
  if (!json) {
    debugLine(QStringLiteral("%1 stored text is not JSON; ignored").arg(QLatin1String(tag)));
  }
  return json;
}

}  // namespace

std::optional<Json> storedArray(const KeyValueStore& store, const QString& key, const char* tag) {
  auto json = storedValue(store, key, tag);
  // An empty result skips this check and is returned below, so text that failed to parse is logged
  // once, not twice.
  if (json && !json->is_array()) {
    debugLine(QStringLiteral("%1 stored value is not a list; ignored").arg(QLatin1String(tag)));
    return std::nullopt;
  }
  return json;
}

std::optional<Json> storedObject(const KeyValueStore& store, const QString& key, const char* tag) {
  auto json = storedValue(store, key, tag);
  if (json && !json->is_object()) {
    debugLine(QStringLiteral("%1 stored value is not a map; ignored").arg(QLatin1String(tag)));
    return std::nullopt;
  }
  return json;
}

void storeJson(KeyValueStore& store, const QString& key, const Json& value) {
  store.setText(key, model_json::dump(value));
}

// The user name is looked up again on each call, so the key follows a change of the stored login
// record; without a name it is the bare prefix.
QString todayListKey(const LocalStorage& storage) {
  return LocalStorage::perUserKeyName(setting::kTodayListData, storage.currentUserName());
}

QString apiTodayListKey(const LocalStorage& storage) {
  return LocalStorage::perUserKeyName(setting::kApiTodayList, storage.currentUserName());
}

QString shown(const std::optional<QString>& value) {
  return value ? *value : QStringLiteral("null");
}

QString shown(const std::optional<int>& value) {
  return value ? QString::number(*value) : QStringLiteral("null");
}

void debugLine(const QString& line) { qDebug().noquote() << line; }

}  // namespace kiv::ui::local_storage_support
