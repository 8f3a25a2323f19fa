// The today list's rows as the rest of the window changes them: a new
// binding, a search, a sign-out, ports the engine or the table let go, the
// release of port rows whose line is over, and the provider's refresh period.
#include <functional>

#include "common/services.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/stored_today_lists.h"
#include "pages/home/controller/today_list_part.h"
#include "utils/clock.h"

namespace kiv::ui {

QStringList TodayListPart::resetPortForwardList(const QList<TodayListModel>& listed,
                                                std::optional<qint64> keepBoundSince) {
  const QStringList released =
      portBindings_.releaseListedRows(listed, {.effectiveTime = effectiveTime(),
                                               .now = services_.clock.unixSeconds(),
                                               .keepBoundSince = keepBoundSince});
  for (const QString& port : released) portBindings_.freePort(port);
  return released;
}

void TodayListPart::prependEntry(const TodayListModel& entry) { todayList_.prepend(entry); }

void TodayListPart::showEntries(const QList<TodayListModel>& entries) { todayList_ = entries; }

void TodayListPart::clearShown() {
  todayList_ = QList<TodayListModel>();
  invalidList_ = QList<TodayListModel>();
  hasInvalidLines_ = false;
  invalidCountText_ = QStringLiteral("0");
  updateTodayTags();
}

void TodayListPart::forgetPorts(const std::function<bool(int port)>& gone) {
  QList<TodayListModel> shown = todayList_.value();
  if (unbindGonePorts(shown, gone)) todayList_ = shown;
  invalidList_.removeIf([&gone](const TodayListModel& entry) {
    return todayEntryPort(entry) > 0 && gone(todayEntryPort(entry));
  });
  hasInvalidLines_ = !invalidList_.value().isEmpty();
  invalidCountText_ = QString::number(invalidList_.size());

  storedToday_.forgetPorts(gone);
}

void TodayListPart::forgetStoredPorts() { storedToday_.dropAllBindingMarks(); }

// The table freed a port, or every port: its entries leave the invalid-line
// list (the count and the red mark follow at the list's next rebuild).
void TodayListPart::dropInvalidOfPort(const QString& port) {
  invalidList_.removeIf([&port](const TodayListModel& entry) { return entry.BindPort == port; });
}

void TodayListPart::dropAllInvalid() { invalidList_ = QList<TodayListModel>(); }

int TodayListPart::effectiveTime() const { return providerData_.effectiveTime(); }

void TodayListPart::noteBillingSwitch() { billingSwitchedSinceMerge_ = true; }

void TodayListPart::setFilter(const FilterModel& filter) { todayListFilter_ = filter; }

void TodayListPart::setShowOffline(bool shown) { showOfflineIp_ = shown; }

}  // namespace kiv::ui
