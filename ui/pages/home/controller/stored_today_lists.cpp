// The rules of the stored today lists: each operation reads the stored
// list, changes it and stores it again in one step.
#include "pages/home/controller/stored_today_lists.h"

#include "model/decimal_text.h"

namespace kiv::ui {
namespace {

using State = WholeRead<TodayListModel>::State;

void bind(TodayListModel& entry, int port) {
  entry.isBind = true;
  entry.BindPort = QString::number(port);
  entry.port = port;
}

void unbind(TodayListModel& entry) {
  entry.isBind = false;
  entry.BindPort = QString();
  entry.port = 0;
}

// Every entry carrying any binding mark loses it; whether any did.
bool unbindEvery(QList<TodayListModel>& entries) {
  bool changed = false;
  for (TodayListModel& entry : entries) {
    const bool marked = entry.isBind.value_or(false) || todayEntryPort(entry) > 0 ||
                        !entry.BindPort.value_or(QString()).isEmpty();
    if (!marked) continue;
    unbind(entry);
    changed = true;
  }
  return changed;
}

}  // namespace

int todayEntryPort(const TodayListModel& entry) {
  if (entry.BindPort && !entry.BindPort->isEmpty()) return entry.BindPort->toInt();
  return entry.port.value_or(0);
}

bool unbindGonePorts(QList<TodayListModel>& entries, const std::function<bool(int port)>& gone) {
  bool changed = false;
  for (TodayListModel& entry : entries) {
    const int port = todayEntryPort(entry);
    if (port <= 0 || !gone(port)) continue;
    unbind(entry);
    changed = true;
  }
  return changed;
}

StoredTodayLists::StoredTodayLists(LocalStorage& storage) : storage_(storage) {}

std::optional<QList<TodayListModel>> StoredTodayLists::today() const {
  return storage_.getTodayList();
}

std::optional<QList<TodayListModel>> StoredTodayLists::api() const {
  return storage_.getAPITodayList();
}

WholeRead<TodayListModel> StoredTodayLists::wholeToday() const {
  return storage_.readWholeTodayList();
}

WholeRead<TodayListModel> StoredTodayLists::wholeApi() const {
  return storage_.readWholeAPITodayList();
}

void StoredTodayLists::prependToday(const TodayListModel& entry) { storage_.addTodayList(entry); }

void StoredTodayLists::replaceToday(const QList<TodayListModel>& list) {
  storage_.updateTodayList(list);
}

void StoredTodayLists::replaceApi(const QList<TodayListModel>& list) {
  storage_.updateAPITodayList(list);
}

void StoredTodayLists::addReportedLines(const QList<TodayListModel>& entries) {
  storage_.addAPITodayEntries(entries);
}

void StoredTodayLists::keepApiYoungerThan(QList<TodayListModel>& entries, qint64 seconds) {
  storage_.removeAPIMoreThanSeconds(entries, seconds);
}

void StoredTodayLists::bindApiEntries(const QString& ip, const QString& port, bool firstOnly) {
  QList<TodayListModel> list = api().value_or(QList<TodayListModel>());
  bool changed = false;
  for (TodayListModel& entry : list) {
    if (entry.ip != ip) continue;
    bind(entry, readPortOrZero(port));
    changed = true;
    if (firstOnly) break;
  }
  if (changed) replaceApi(list);
}

void StoredTodayLists::bindApiBatch(const QList<QPair<QString, int>>& bound) {
  QList<TodayListModel> list = api().value_or(QList<TodayListModel>());
  if (list.isEmpty()) return;
  for (const auto& [ip, port] : bound) {
    for (TodayListModel& entry : list) {
      if (entry.ip != ip) continue;
      bind(entry, port);
      break;
    }
  }
  replaceApi(list);
}

void StoredTodayLists::releaseApiPorts(const std::optional<QString>& port) {
  QList<TodayListModel> list = api().value_or(QList<TodayListModel>());
  for (TodayListModel& entry : list) {
    entry.type = 1;
    if (!port || QString::number(entry.port.value_or(0)) == *port) unbind(entry);
  }
  replaceApi(list);
}

void StoredTodayLists::changeBothWhole(const std::function<bool(QList<TodayListModel>&)>& change) {
  auto today = wholeToday();
  if (today.state == State::Whole && change(today.records)) replaceToday(today.records);
  auto api = wholeApi();
  if (api.state == State::Whole && change(api.records)) replaceApi(api.records);
}

void StoredTodayLists::forgetPorts(const std::function<bool(int port)>& gone) {
  changeBothWhole(
      [&gone](QList<TodayListModel>& entries) { return unbindGonePorts(entries, gone); });
}

void StoredTodayLists::dropAllBindingMarks() { changeBothWhole(unbindEvery); }

}  // namespace kiv::ui
