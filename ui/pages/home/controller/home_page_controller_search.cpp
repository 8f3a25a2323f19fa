// The filter bar's switches of the home controller: the location fields'
// drop-downs, the second row and the auto-refresh box.
#include "pages/home/controller/home_page_controller.h"

namespace kiv::ui {

// A tap on a field whose drop-down is already open does nothing, so the view is not opened twice.
// Closing is left to toggleLocationDropDown.
void HomePageController::tapLocationField(LocationLevel level) {
  if (homeSearchViewModel->dropDownFlag(level).value()) return;
  switch (level) {
    case LocationLevel::Country:
      showCountrySearchView();
      return;
    case LocationLevel::State:
      showStateSearchView();
      return;
    case LocationLevel::City:
      showCitySearchView();
      return;
    case LocationLevel::Isp:
      showIspSearchView();
      return;
    case LocationLevel::Postal:
      showPostalSearchView();
      return;
  }
}

void HomePageController::toggleLocationDropDown(LocationLevel level) {
  // Held by reference so that the flip reaches the view model's own flag.
  QProperty<bool>& open = homeSearchViewModel->dropDownFlag(level);
  open = !open.value();
}

void HomePageController::toggleFilterExpanded() {
  chrome.isFilterExpanded = !chrome.isFilterExpanded.value();
}

void HomePageController::toggleAutoRefreshBox() {
  chrome.showAutoRefreshBox = !chrome.showAutoRefreshBox.value();
  // Read after the flip: hiding the box also closes its menu, while showing it leaves the menu
  // flag untouched.
  if (!chrome.showAutoRefreshBox.value()) chrome.showAutoRefreshMenu = false;
}

}  // namespace kiv::ui
