#include "pages/home/controller/settings_part.h"

#include "common/effects.h"
#include "common/services.h"
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/viewmodel/home_search_view_model.h"
#include "pages/home/viewmodel/home_setting_view_model.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "utils/local_storage.h"

namespace kiv::ui {

SettingsPart::SettingsPart(Services& services, RootPageChrome& chrome,
                           HomeSettingViewModel& settings, HomeSearchViewModel& search,
                           PortBindings& ports, AccountPart& account, QObject* parent)
    : QObject(parent),
      services_(services),
      chrome_(chrome),
      settings_(settings),
      search_(search),
      ports_(ports),
      account_(account) {}

void SettingsPart::savePortRange() { settings_.portUpdateUsed(false, ports_); }

void SettingsPart::saveLimitCountry() { settings_.limitCountryUsed(search_.allCountryModels()); }

void SettingsPart::chooseDefaultBilling(int mode) {
  account_.chooseDefaultBilling(mode);
  chrome_.close(RootPageChrome::Menu::DefaultBilling);
}

void SettingsPart::saveDefaultBilling() {
  services_.storage.LocaAddDefualDM(account_.defaultBillingMode().value());
  settings_.tellSaved(trKey("savesuccess"));
}

}  // namespace kiv::ui
