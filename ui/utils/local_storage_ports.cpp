// The local port table of the locally kept lists as stored: one row per
// local port, free or bound, kept under "PortForwardListData". The rules
// that change it live with the port bindings (StoredPortTable).
#include <limits>

#include "common/setting_keys.h"
#include "model/decimal_text.h"
#include "model/port_table.h"
#include "utils/key_value_store.h"
#include "utils/local_storage.h"
#include "utils/local_storage_support.h"

namespace kiv::ui {

using namespace local_storage_support;

namespace {

constexpr char kTableTag[] = "[PortForward]";

QString tableKey() { return QString::fromLatin1(setting::kPortForwardListData.name); }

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

}  // namespace

LocalStorage::PortRange LocalStorage::storedPortRange() const {
  return {rangeValue(store_, setting::kBeginPort, setting::kPortTableFallbackBegin),
          rangeValue(store_, setting::kPortNum, setting::kPortTableFallbackCount)};
}

std::optional<QList<PortForwardModel>> LocalStorage::storedPortForwardRows() const {
  const auto array = storedArray(store_, tableKey(), kTableTag);
  if (!array) return std::nullopt;
  return readReadable<PortForwardModel>(*array, kTableTag);
}

QList<PortForwardModel> LocalStorage::getPortForwardList() {
  const auto text = store_.text(tableKey());
  // Also "[]": an empty table is rebuilt from the range.
  const auto rows = text && text->size() >= 3 ? storedPortForwardRows() : std::nullopt;
  if (!rows) {
    const PortRange range = storedPortRange();
    const auto defaults = PortTable::ofRange(range.begin, range.last()).rows();
    storePortForwardList(defaults);
    debugLine(QStringLiteral("%1[init] begin=%2 num=%3 size=%4")
                  .arg(QLatin1String(kTableTag))
                  .arg(range.begin)
                  .arg(range.count)
                  .arg(defaults.size()));
    return defaults;
  }
  debugLine(QStringLiteral("%1[get] size=%2 used=%3")
                .arg(QLatin1String(kTableTag))
                .arg(rows->size())
                .arg(PortTable(*rows).usedCount()));
  return *rows;
}

}  // namespace kiv::ui
