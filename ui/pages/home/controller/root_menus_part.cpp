#include "pages/home/controller/root_menus_part.h"

#include "pages/home/viewmodel/home_search_view_model.h"
#include "pages/home/viewmodel/root_page_chrome.h"

namespace kiv::ui {

RootMenusPart::RootMenusPart(RootPageChrome& chrome, HomeSearchViewModel& search, QObject* parent)
    : QObject(parent), chrome_(chrome), search_(search) {}

void RootMenusPart::closeAllPopupView() {
  search_.closeDropDowns();
  chrome_.closeMenus();
}

void RootMenusPart::showChangIpView() { openMenu(RootPageChrome::Menu::BillingPanel); }

void RootMenusPart::showPersonalCenterView() { openMenu(RootPageChrome::Menu::PersonalCenter); }

void RootMenusPart::showChangNumSel() { openMenu(RootPageChrome::Menu::ExtractNum); }

void RootMenusPart::showLocaLAN() { openMenu(RootPageChrome::Menu::LocalAddress); }

void RootMenusPart::showAutoRef() { openMenu(RootPageChrome::Menu::AutoRefresh); }

void RootMenusPart::showCountrySearchView() { openDropDown(LocationLevel::Country); }

void RootMenusPart::showStateSearchView() { openDropDown(LocationLevel::State); }

void RootMenusPart::showCitySearchView() { openDropDown(LocationLevel::City); }

void RootMenusPart::showIspSearchView() { openDropDown(LocationLevel::Isp); }

void RootMenusPart::showPostalSearchView() { openDropDown(LocationLevel::Postal); }

void RootMenusPart::openMenu(RootPageChrome::Menu menu) {
  search_.closeDropDowns();
  chrome_.open(menu);
}

void RootMenusPart::openDropDown(LocationLevel level) {
  closeAllPopupView();
  search_.dropDownFlag(level) = true;
}

void RootMenusPart::tapLocationField(LocationLevel level) {
  if (!search_.dropDownFlag(level).value()) openDropDown(level);
}

void RootMenusPart::toggleLocationDropDown(LocationLevel level) {
  QProperty<bool>& open = search_.dropDownFlag(level);
  open = !open.value();
}

void RootMenusPart::toggleFilterExpanded() { chrome_.toggleFilterExpanded(); }

void RootMenusPart::toggleAutoRefreshBox() { chrome_.toggleAutoRefreshBox(); }

void RootMenusPart::toggleDefaultBillingMenu() {
  using Menu = RootPageChrome::Menu;
  if (chrome_.isOpen(Menu::DefaultBilling).value()) {
    chrome_.close(Menu::DefaultBilling);
  } else {
    chrome_.open(Menu::DefaultBilling);
  }
}

void RootMenusPart::toggleTheme() { chrome_.setDark(!chrome_.isDark().value()); }

void RootMenusPart::openMessages() { chrome_.open(RootPageChrome::Overlay::Messages); }

}  // namespace kiv::ui
