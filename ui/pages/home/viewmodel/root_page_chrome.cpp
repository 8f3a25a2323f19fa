#include "pages/home/viewmodel/root_page_chrome.h"

namespace kiv::ui {

void RootPageChrome::lowerMenus() {
  for (const Menu menu :
       {&RootPageChrome::showPersonalCenter, &RootPageChrome::showBillingPanel,
        &RootPageChrome::showLanguageMenu, &RootPageChrome::showExtractNumMenu,
        &RootPageChrome::showLocalAddressMenu, &RootPageChrome::showAutoRefreshMenu,
        &RootPageChrome::showDefaultBillingMenu}) {
    this->*menu = false;
  }
}

void RootPageChrome::openMenu(Menu menu) {
  lowerMenus();
  this->*menu = true;
}

}  // namespace kiv::ui
