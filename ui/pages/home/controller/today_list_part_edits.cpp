// The today list's rows as the rest of the window changes them: a new
// binding, a search, a sign-out, ports the engine or the table let go, the
// release of port rows whose line is over, and the provider's refresh period.
#include <functional>

#include "common/services.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/stored_today_lists.h"
#include "pages/home/controller/today_list_part.h"
#include "utils/clock.h"

namespace kiv::ui {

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
  if (unbindGonePorts(shown, gone)) todayList = shown;
  invalidList.removeIf([&gone](const TodayListModel& entry) {
    return todayEntryPort(entry) > 0 && gone(todayEntryPort(entry));
  });
  hasInvalidLines = !invalidList.value().isEmpty();
  invalidCountText = QString::number(invalidList.size());

  storedToday_.forgetPorts(gone);
}

void TodayListPart::forgetAllPorts() {
  forgetPorts([](int) { return true; });
  storedToday_.dropAllBindingMarks();
}

// The table freed a port, or every port: its entries leave the invalid-line
// list (the count and the red mark follow at the list's next rebuild).
void TodayListPart::dropInvalidOfPort(const QString& port) {
  invalidList.removeIf([&port](const TodayListModel& entry) { return entry.BindPort == port; });
}

void TodayListPart::dropAllInvalid() { invalidList = QList<TodayListModel>(); }

}  // namespace kiv::ui
