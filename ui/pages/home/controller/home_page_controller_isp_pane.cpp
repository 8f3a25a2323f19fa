// The rotating-IP pane's own actions of the home controller: the tab bar's
// buttons, the bottom bar's hint and page, and the sort headers.
#include "common/effects.h"
#include "kiv/build_settings.h"
#include "lang/tr.h"
#include "pages/home/controller/home_page_controller.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

QString providerPagePath(const char* path) {
  return QString::fromUtf8(build::kWebsiteUrl) + QLatin1String(path);
}

}  // namespace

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

void HomePageController::openCountryCodePage() { jumpBrowser(providerPagePath("/locations")); }

void HomePageController::openResidentialPricing() {
  jumpBrowser(providerPagePath("/pricing/residential-socks5-proxies.html"));
}

}  // namespace kiv::ui
