#include "utils/local_storage_support.h"

#include "common/config.h"
#include "common/setting_keys.h"
#include "utils/key_value_store.h"

namespace kiv::ui::local_storage_support {
namespace {

std::optional<Json> storedValue(const QString& key, const char* tag) {
  const auto text = KeyValueStore::shared().text(key);
  if (!text) return std::nullopt;
  auto json = model_json::parse(*text);
  if (!json) {
    debugLine(QStringLiteral("%1 stored text is not JSON; ignored").arg(QLatin1String(tag)));
  }
  return json;
}

}  // namespace

std::optional<Json> storedArray(const QString& key, const char* tag) {
  auto json = storedValue(key, tag);
  if (json && !json->is_array()) {
    debugLine(QStringLiteral("%1 stored value is not a list; ignored").arg(QLatin1String(tag)));
    return std::nullopt;
  }
  return json;
}

std::optional<Json> storedObject(const QString& key, const char* tag) {
  auto json = storedValue(key, tag);
  if (json && !json->is_object()) {
    debugLine(QStringLiteral("%1 stored value is not a map; ignored").arg(QLatin1String(tag)));
    return std::nullopt;
  }
  return json;
}

void storeJson(const QString& key, const Json& value) {
  KeyValueStore::shared().setText(key, model_json::dump(value));
}

QString todayListKey() { return perUserKeyName(setting::kTodayListData, currentUserName()); }

QString apiTodayListKey() { return perUserKeyName(setting::kApiTodayList, currentUserName()); }

QString shown(const std::optional<QString>& value) {
  return value ? *value : QStringLiteral("null");
}

QString shown(const std::optional<int>& value) {
  return value ? QString::number(*value) : QStringLiteral("null");
}

void debugLine(const QString& line) { qDebug().noquote() << line; }

}  // namespace kiv::ui::local_storage_support
