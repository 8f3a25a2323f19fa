// The rotating-IP pane's own actions of the home controller: the port table
// overlay and the bottom bar's hint.
#include "common/effects.h"
#include "lang/tr.h"
#include "pages/home/controller/home_page_controller.h"
#include "utils/local_storage.h"

namespace kiv::ui {

void HomePageController::openPortForwardList() {
  if (services_.storage.getIsLogin()) {
    chrome.showPortForwardList = true;
  } else {
    showLoginPage();
  }
}

void HomePageController::showLanAddressHelp() {
  services_.effects.showInfo(
      trKey("Other devices in the local network can use this IP address for network proxy"));
}

}  // namespace kiv::ui
