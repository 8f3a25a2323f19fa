// Cached location tables and the default billing model of the locally kept
// lists.
#include "common/setting_keys.h"
#include "utils/key_value_store.h"
#include "utils/local_storage.h"
#include "utils/local_storage_support.h"

namespace kiv::ui {

using namespace local_storage_support;

namespace {

// Each key of the stored map with the records of its list, in stored order.
// A key whose value is not a list is skipped, as is an unreadable record.
template <typename Record>
std::optional<KeyedLists<Record>> readKeyedLists(const KeyValueStore& store,
                                                 const setting::TextKey& key, const char* tag) {
  const auto object = storedObject(store, QString::fromLatin1(key.name), tag);
  if (!object) return std::nullopt;
  KeyedLists<Record> lists;
  for (const auto& [name, value] : object->items()) {
    if (!value.is_array()) {
      debugLine(
          QStringLiteral("%1 skipped a key whose value is not a list").arg(QLatin1String(tag)));
      continue;
    }
    lists.append({QString::fromStdString(name), readReadable<Record>(value, tag)});
  }
  return lists;
}

}  // namespace

std::optional<KeyedLists<PostalModel>> LocalStorage::getPostalJsonMap() const {
  return readKeyedLists<PostalModel>(store_, setting::kPostalJson, "[postal_json]");
}

std::optional<KeyedLists<IspModel>> LocalStorage::getIspJsonMap() const {
  return readKeyedLists<IspModel>(store_, setting::kIspJson, "[isp_json]");
}

std::optional<QList<CountryModel>> LocalStorage::getAreaJsonList() const {
  const auto array =
      storedArray(store_, QString::fromLatin1(setting::kAreaJson.name), "[area_json]");
  if (!array) return std::nullopt;
  return readReadable<CountryModel>(*array, "[area_json]");
}

void LocalStorage::LocaAddDefualDM(int model) {
  writeSetting(setting::kDefaultBillingModel, model);
}

int LocalStorage::LocaGetDefualDM() const { return readSetting(setting::kDefaultBillingModel); }

}  // namespace kiv::ui
