// The settings pane's saving of the port range, the country limit and the
// default billing model.
#include "common/effects.h"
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

void HomePageController::saveDefaultBilling() {
  services_.storage.LocaAddDefualDM(account->defaultBillingMode.value());
  services_.effects.showSuccess(trKey("savesuccess"));
}

}  // namespace kiv::ui
