#include "utils/unreadable_settings.h"

#include <QDateTime>
#include <QDebug>
#include <QStringList>

#include <algorithm>

#include "common/setting_keys.h"
#include "utils/clock.h"
#include "utils/key_value_store.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

bool isWrittenKey(const QString& key) {
  const auto& names = setting::kWrittenNames;
  const auto& prefixes = setting::kWrittenPrefixes;
  return std::any_of(std::begin(names), std::end(names),
                     [&key](const char* name) { return key == QLatin1String(name); }) ||
         std::any_of(std::begin(prefixes), std::end(prefixes),
                     [&key](const char* prefix) { return key.startsWith(QLatin1String(prefix)); });
}

bool holdsNothingOfOurs(const KeyValueStore& store) {
  const QStringList keys = store.keys();
  if (std::any_of(keys.begin(), keys.end(), isWrittenKey)) return false;
  return !keys.isEmpty() || store.hasFormatError();
}

}  // namespace

std::optional<QString> setAsideUnreadableSettings(KeyValueStore& store, const LocalStorage& storage,
                                                  const Clock& clock) {
  if (!holdsNothingOfOurs(store)) return std::nullopt;
  // Never lose an account or the bound ports, whatever else the file holds.
  if (storage.getLoginModel() || storage.storedPortForwardRows()) return std::nullopt;
  const QString stamp = QDateTime::fromSecsSinceEpoch(clock.unixSeconds())
                            .toString(QStringLiteral("yyyyMMdd-HHmmss"));
  const QString aside = store.filePath() + QStringLiteral(".unreadable-") + stamp;
  if (!store.moveAside(aside)) {
    qWarning().noquote() << "[settings] unreadable, and could not be moved aside:"
                         << store.filePath();
    return std::nullopt;
  }
  qWarning().noquote() << "[settings] unreadable; moved to" << aside << "and started afresh";
  return aside;
}

}  // namespace kiv::ui
