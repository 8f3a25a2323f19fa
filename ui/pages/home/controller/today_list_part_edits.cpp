// The today list's rows as the rest of the window changes them: a new
// binding, a search, a sign-out, ports the engine or the table let go, the
// release of port rows whose line is over, and the provider's refresh period.
#include <functional>

#include "common/services.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/today_list_part.h"
#include "utils/clock.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

// The port an entry is bound to, 0 for none.
int entryPort(const TodayListModel& entry) {
  if (entry.BindPort && !entry.BindPort->isEmpty()) return entry.BindPort->toInt();
  return entry.port.value_or(0);
}

// The entries bound to a port that is gone lose it; whether any did.
bool clearPorts(QList<TodayListModel>& entries, const std::function<bool(int)>& gone) {
  bool changed = false;
  for (TodayListModel& entry : entries) {
    const int port = entryPort(entry);
    if (port <= 0 || !gone(port)) continue;
    entry.isBind = false;
    entry.BindPort = QString();
    entry.port = 0;
    changed = true;
  }
  return changed;
}

}  // namespace

QStringList TodayListPart::resetPortForwardList(const QList<TodayListModel>& listed,
                                                std::optional<qint64> keepBoundSince) {
  const QStringList released =
      portBindings_.releaseListedRows(listed, {.effectiveTime = effectiveTime,
                                               .now = services_.clock.unixSeconds(),
                                               .keepBoundSince = keepBoundSince});
  for (const QString& port : released) portBindings_.freePort(port);
  return released;
}

void TodayListPart::prependEntry(const TodayListModel& entry) { todayList.prepend(entry); }

void TodayListPart::showEntries(const QList<TodayListModel>& entries) { todayList = entries; }

void TodayListPart::clearShown() {
  todayList = QList<TodayListModel>();
  invalidList = QList<TodayListModel>();
  hasInvalidLines = false;
  invalidCountText = QStringLiteral("0");
  updateTodayTags();
}

void TodayListPart::forgetPorts(const std::function<bool(int port)>& gone) {
  QList<TodayListModel> shown = todayList.value();
  if (clearPorts(shown, gone)) todayList = shown;
  invalidList.removeIf([&gone](const TodayListModel& entry) {
    return entryPort(entry) > 0 && gone(entryPort(entry));
  });
  hasInvalidLines = !invalidList.value().isEmpty();
  invalidCountText = QString::number(invalidList.size());

  // The stored lists, when they read whole: a partial read is not written back.
  LocalStorage& storage = services_.storage;
  auto today = storage.readWholeTodayList();
  if (today.state == WholeRead<TodayListModel>::State::Whole && clearPorts(today.records, gone)) {
    storage.updateTodayList(today.records);
  }
  auto api = storage.readWholeAPITodayList();
  if (api.state == WholeRead<TodayListModel>::State::Whole && clearPorts(api.records, gone)) {
    storage.updateAPITodayList(api.records);
  }
}

void TodayListPart::forgetAllPorts() {
  const auto unbindAll = [](QList<TodayListModel>& entries) {
    bool changed = false;
    for (TodayListModel& entry : entries) {
      const bool marked = entry.isBind.value_or(false) || entryPort(entry) > 0 ||
                          !entry.BindPort.value_or(QString()).isEmpty();
      if (!marked) continue;
      entry.isBind = false;
      entry.BindPort = QString();
      entry.port = 0;
      changed = true;
    }
    return changed;
  };
  forgetPorts([](int) { return true; });
  LocalStorage& storage = services_.storage;
  auto today = storage.readWholeTodayList();
  if (today.state == WholeRead<TodayListModel>::State::Whole && unbindAll(today.records)) {
    storage.updateTodayList(today.records);
  }
  auto api = storage.readWholeAPITodayList();
  if (api.state == WholeRead<TodayListModel>::State::Whole && unbindAll(api.records)) {
    storage.updateAPITodayList(api.records);
  }
}

// The table freed a port, or every port: its entries leave the invalid-line
// list (the count and the red mark follow at the list's next rebuild).
void TodayListPart::dropInvalidOfPort(const QString& port) {
  invalidList.removeIf([&port](const TodayListModel& entry) { return entry.BindPort == port; });
}

void TodayListPart::dropAllInvalid() { invalidList = QList<TodayListModel>(); }

}  // namespace kiv::ui
