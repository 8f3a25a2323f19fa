// What the today list reaches through the controller: the account, the
// billing mode, the configuration, the root page's overlays and the port menu.
#include <utility>

#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/today_list_part.h"

namespace kiv::ui {

TodayListHooks HomePageController::todayListHooks() {
  return {
      .isSignedIn = [this] { return isLogin.value(); },
      .isIpBilling = [this] { return isIpBilling.value(); },
      .storedUserName = [this] { return storedAccount().username; },
      .takeBillingSwitch = [this] { return std::exchange(isBillingSwitching, false); },
      .configuredCheckUrl = [this] { return configModel.value().check_ip_url.value_or(QString()); },
      .openPortMenu =
          [this](const QPoint& at, Qt::MouseButtons buttons, const TodayListModel& entry) {
            showIpMenu(at, buttons, kRowMenu, {.today = entry});
          },
      .showPortCheckTip = [this] { chrome.showTipView = true; },
      .showInvalidList = [this] { chrome.showInvalidList = true; },
      .askToSignIn = [this] { showLoginPage(); },
      .reloadIpBalance = [this] { getIpsNumber(); },
      .refreshQuietly = [this] { ispProxyBottomViewModel->refreshTodayList(*this, false); },
  };
}

}  // namespace kiv::ui
