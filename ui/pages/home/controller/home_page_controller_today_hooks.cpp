// What the today list reaches through the controller: the account, the
// billing mode, the configuration, the root page's overlays and the port menu.
#include <utility>

#include "pages/home/controller/account_part.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/port_menu_part.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/today_list_part.h"

namespace kiv::ui {

// The hooks capture the controller, so they must not be called after it is gone. Each one reads
// its value when called, so a sign-in or a billing change made after this call is still seen.
// takeBillingSwitch also resets the flag it reads: after one switch the first call gives true and
// the next gives false.
TodayListHooks HomePageController::todayListHooks() {
  return {
      .isSignedIn = [this] { return account->isLogin.value(); },
      .isIpBilling = [this] { return account->isIpBilling.value(); },
      .storedUserName = [this] { return account->storedAccount().username; },
      .takeBillingSwitch = [this] { return std::exchange(account->isBillingSwitching, false); },
      .configuredCheckUrl =
          [this] { return providerData->configModel.value().check_ip_url.value_or(QString()); },
      .openPortMenu =
          [this](const QPoint& at, Qt::MouseButtons buttons, const TodayListModel& entry) {
            // Only the today entry is named in the menu's target, so its other fields keep their
            // defaults.
            portMenu->showIpMenu(at, buttons, PortMenuPart::kRowMenu, {.today = entry});
          },
      .showPortCheckTip = [this] { dialogs->showPortCheckTip(); },
      .showInvalidList = [this] { dialogs->showInvalidList(); },
      .askToSignIn = [this] { dialogs->showLoginPage(); },
      .reloadIpBalance = [this] { account->getIpsNumber(); },
      .refreshQuietly = [this] { ispProxyBottomViewModel->refreshTodayList(false); },
  };
}

}  // namespace kiv::ui
