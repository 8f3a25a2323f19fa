// What a row and the header of the today list do: the port menu, the IP
// return, the sort, the invalid-line overlay.
#include "common/effects.h"
#include "common/services.h"
#include "lang/tr.h"
#include "pages/home/controller/return_ip_requests.h"
#include "pages/home/controller/today_list_merge.h"
#include "pages/home/controller/today_list_part.h"
#include "utils/clock.h"
#include "utils/local_storage.h"

namespace kiv::ui {

void TodayListPart::pressTodayRow(const QPoint& at, Qt::MouseButtons buttons,
                                  const TodayListModel& entry) {
  if (buttons != Qt::RightButton) return;
  // An expired line cannot be bound again: offline, or older than the
  // provider's effective time (a bind then would be freed by the next
  // refresh). A bind time that is no number tells nothing of its age.
  const auto bound = today_merge::bindSeconds(entry);
  const bool tooOld = bound && services_.clock.unixSeconds() - *bound >= effectiveTime();
  if (entry.status != QLatin1String("Online") || tooOld) {
    services_.effects.showError(trKey("Line expired"));
    return;
  }
  hooks_.openPortMenu(at, buttons, entry);
}

void TodayListPart::showReturnIpHelp() { services_.effects.showInfo(trKey("extracted")); }

void TodayListPart::returnIp(const TodayListModel& entry, ReturnIpFrom from) {
  returnIps_->start(entry, from);
}

void TodayListPart::sortTodayList(int code) {
  TodayListSortViewModel& marks = *todayListSortViewModel_;
  marks.todayListSort(todayList_, code, marks.nextDirection(code));
}

void TodayListPart::openInvalidList() {
  if (services_.storage.getIsLogin()) {
    hooks_.showInvalidList();
  } else {
    hooks_.askToSignIn();
  }
}

}  // namespace kiv::ui
