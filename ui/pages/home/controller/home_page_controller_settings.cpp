// The settings pane's saving of the port range, the country limit and the
// default billing model, and the static-IP pane's way to the identity check.
#include "common/effects.h"
#include "kiv/build_settings.h"
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/port_bindings.h"
#include "utils/local_storage.h"

namespace kiv::ui {

void HomePageController::savePortRange() {
  homeSettingViewModel->portUpdateUsed(false, *portBindings);
}

void HomePageController::saveLimitCountry() {
  homeSettingViewModel->limitCountryUsed(homeSearchViewModel->allCountryModels());
}

void HomePageController::toggleDefaultBillingMenu() {
  chrome.showDefaultBillingMenu = !chrome.showDefaultBillingMenu.value();
}

void HomePageController::saveDefaultBilling() {
  services_.storage.LocaAddDefualDM(account->defaultBillingMode.value());
  services_.effects.showSuccess(trKey("savesuccess"));
}

void HomePageController::openIdentityVerification() {
  jumpBrowser(QString::fromUtf8(build::kWebsiteUrl) +
              QLatin1String("/center/identity-verification.html"));
}

}  // namespace kiv::ui
