// Whole reads of the locally kept lists: a list is taken in full or not at
// all, so that code which frees ports never acts on half a list.
#include "common/setting_keys.h"
#include "utils/key_value_store.h"
#include "utils/local_storage.h"
#include "utils/local_storage_support.h"

namespace kiv::ui {

using namespace local_storage_support;

namespace {

// Unlike readReadable, which skips a bad element and keeps the rest, one bad element here makes
// the whole list Unreadable.
template <typename Record>
WholeRead<Record> readWhole(const KeyValueStore& store, const QString& key, const char* tag) {
  using State = typename WholeRead<Record>::State;
  // An absent key gives the default result, not Unreadable. storedArray returns nullopt for both
  // cases, so presence has to be asked first.
  if (!store.text(key)) return {};
  const auto array = storedArray(store, key, tag);
  if (!array) return {.state = State::Unreadable};
  WholeRead<Record> read{.state = State::Whole};
  for (const auto& element : *array) {
    try {
      read.records.append(Record::fromJson(element));
    } catch (const ModelReadError& error) {
      debugLine(QStringLiteral("%1[whole_read] unreadable entry: %2")
                    .arg(QLatin1String(tag), QString::fromUtf8(error.what())));
      // Returns a fresh result, which drops the records read so far: if the third of three entries
      // is bad, the two good ones are not handed out.
      return {.state = State::Unreadable};
    }
  }
  return read;
}

}  // namespace

WholeRead<TodayListModel> LocalStorage::readWholeTodayList() const {
  return readWhole<TodayListModel>(store_, todayListKey(*this), "[TodayList][local_storage]");
}

WholeRead<TodayListModel> LocalStorage::readWholeAPITodayList() const {
  return readWhole<TodayListModel>(store_, apiTodayListKey(*this), "[TodayList][local_api]");
}

WholeRead<PortForwardModel> LocalStorage::readWholePortForwardList() const {
  return readWhole<PortForwardModel>(
      store_, QString::fromLatin1(setting::kPortForwardListData.name), "[PortForward]");
}

// Replaces the whole stored table. An empty list is stored as an empty array, which
// readWholePortForwardList reads as Whole with no records, while getPortForwardList rebuilds the
// table from the range.
void LocalStorage::storePortForwardList(const QList<PortForwardModel>& rows) {
  storeJson(store_, QString::fromLatin1(setting::kPortForwardListData.name),
            model_json::arrayOf(rows));
}

}  // namespace kiv::ui
