// The billing-mode switch of the home controller and what it clears.
#include <QDateTime>

#include "common/effects.h"
#include "common/shared_state.h"
#include "lang/tr.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/today_list_part.h"
#include "utils/debug_console.h"
#include "utils/event_bus.h"

namespace kiv::ui {

void HomePageController::switchBillingMode(bool toIpBilling) {
  if (!homeSearchViewModel->isAutoProxyRunning.value()) {
    applyBillingMode(toIpBilling);
    return;
  }
  showAutoProxyPauseConfirm([this, toIpBilling] {
    debugPrint(QStringLiteral("[BillingSwitch][pause_auto_proxy] to=%1 isopen=%2 lock=%3 time=%4")
                   .arg(toIpBilling ? QStringLiteral("IP") : QStringLiteral("TRAFFIC"))
                   .arg(homeSearchViewModel->isAutoProxyRunning.value() ? QStringLiteral("true")
                                                                        : QStringLiteral("false"))
                   .arg(services_.shared.autoProxyAuthLock.value_or(QStringLiteral("null")))
                   .arg(QDateTime::currentDateTime().toString(Qt::ISODate)));
    homeSearchViewModel->isAutoProxyRunning = false;
    services_.shared.autoProxyAuthLock.reset();
    applyBillingMode(toIpBilling);
  });
}

void HomePageController::applyBillingMode(bool toIpBilling) {
  ++billingSwitchCount;
  billingType = toIpBilling ? QStringLiteral("1") : QStringLiteral("2");
  isIpBilling = toIpBilling;
  services_.shared.ipBillingActive = toIpBilling;
  isFlowBilling = !toIpBilling;
  currentBalance = toIpBilling ? ipBalance.value() : flowBalance.value();
  chrome.showBillingPanel = false;
  balanceUnit = toIpBilling ? QStringLiteral("IPS") : QStringLiteral("G");
  isBillingSwitching = true;
  // The today list and the favourites of the new mode; the switch does not wait for them.
  ispProxyBottomViewModel->refreshTodayList(*this, true);
  clearAllFiltersOnBillingSwitch();
  updateExtractionLinks();
  favorites->MiangetCollectListRequest();
  MaingetLineListRequest(proxyListFilter.value());
}

void HomePageController::showAutoProxyPauseConfirm(Done onConfirmed) {
  Effects& effects = services_.effects;
  if (effects.isDialogOpen()) return;
  effects.openDialog(DialogKind::AutoProxyPauseConfirm,
                     whileAlive([this, onConfirmed = std::move(onConfirmed)](DialogAnswer answer) {
                       if (answer != DialogAnswer::Confirmed) return;
                       services_.events.publish(AutoProxyStopEvent{});
                       clearAutoProxyFilters();
                       if (onConfirmed) onConfirmed();
                     }));
}

void HomePageController::clearAllFiltersOnBillingSwitch() {
  HomeSearchViewModel& search = *homeSearchViewModel;
  search.lineListPicker.clearTexts();
  // Only the location and range fields: port, count and format stay.
  for (QProperty<FilterModel>* filter :
       {&proxyListFilter, &today->todayListFilter, &favorites->favoriteListFilter}) {
    FilterModel cleared = filter->value();
    cleared.country = QString();
    cleared.state = QString();
    cleared.city = QString();
    cleared.isp = QString();
    cleared.ispName = QString();
    cleared.zip = QString();
    cleared.startIp = QString();
    cleared.endIp = QString();
    *filter = cleared;
  }
  search.lineListPicker.offerEverything();
  clearApiFilters();
  clearAutoProxyFilters();
}

}  // namespace kiv::ui
