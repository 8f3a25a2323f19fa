#include "pages/home/controller/root_menus_part.h"

#include "pages/home/viewmodel/home_search_view_model.h"
#include "pages/home/viewmodel/root_page_chrome.h"

namespace kiv::ui {

RootMenusPart::RootMenusPart(RootPageChrome& chrome, HomeSearchViewModel& search, QObject* parent)
    : QObject(parent), chrome_(chrome), search_(search) {}

void RootMenusPart::closeAllPopupView() {
  search_.closeDropDowns();
  chrome_.lowerMenus();
}

void RootMenusPart::showChangIpView() { openMenu(&RootPageChrome::showBillingPanel); }

void RootMenusPart::showPersonalCenterView() { openMenu(&RootPageChrome::showPersonalCenter); }

void RootMenusPart::showChangNumSel() { openMenu(&RootPageChrome::showExtractNumMenu); }

void RootMenusPart::showLocaLAN() { openMenu(&RootPageChrome::showLocalAddressMenu); }

void RootMenusPart::showAutoRef() { openMenu(&RootPageChrome::showAutoRefreshMenu); }

void RootMenusPart::showCountrySearchView() { openDropDown(LocationLevel::Country); }

void RootMenusPart::showStateSearchView() { openDropDown(LocationLevel::State); }

void RootMenusPart::showCitySearchView() { openDropDown(LocationLevel::City); }

void RootMenusPart::showIspSearchView() { openDropDown(LocationLevel::Isp); }

void RootMenusPart::showPostalSearchView() { openDropDown(LocationLevel::Postal); }

void RootMenusPart::openMenu(QProperty<bool> RootPageChrome::*menu) {
  search_.closeDropDowns();
  chrome_.openMenu(menu);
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

void RootMenusPart::toggleFilterExpanded() {
  chrome_.isFilterExpanded = !chrome_.isFilterExpanded.value();
}

void RootMenusPart::toggleAutoRefreshBox() {
  chrome_.showAutoRefreshBox = !chrome_.showAutoRefreshBox.value();
  if (!chrome_.showAutoRefreshBox.value()) chrome_.showAutoRefreshMenu = false;
}

void RootMenusPart::toggleDefaultBillingMenu() {
  chrome_.showDefaultBillingMenu = !chrome_.showDefaultBillingMenu.value();
}

void RootMenusPart::toggleTheme() { chrome_.isDark = !chrome_.isDark.value(); }

void RootMenusPart::openMessages() { chrome_.showMessageView = true; }

}  // namespace kiv::ui
