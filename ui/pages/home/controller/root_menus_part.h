#pragma once

#include <QObject>

#include "pages/home/viewmodel/location_picker.h"
#include "pages/home/viewmodel/root_page_chrome.h"

namespace kiv::ui {

class HomeSearchViewModel;

// The root page's menus and the filter bar's location drop-downs: which one
// is open. Each opener raises its own flag and lowers every other menu of
// the root page and the five drop-downs; none toggles.
class RootMenusPart : public QObject {
 public:
  RootMenusPart(RootPageChrome& chrome, HomeSearchViewModel& search, QObject* parent);

  void showChangIpView();
  void showPersonalCenterView();
  void showChangNumSel();
  void showLocaLAN();
  void showAutoRef();
  void showCountrySearchView();
  void showStateSearchView();
  void showCitySearchView();
  void showIspSearchView();
  void showPostalSearchView();
  // Lowers the twelve flags of the menus and location drop-downs; never a
  // dialog, the notice card, the activity pop-up or the partners panel.
  void closeAllPopupView();

  // A tap in a location field of the filter bar opens its drop-down, closing
  // every other drop-down and menu; a tap while it is open changes nothing.
  void tapLocationField(LocationLevel level);
  // A location field's arrow opens or closes its own drop-down and touches
  // no other flag, so two drop-downs can stand side by side.
  void toggleLocationDropDown(LocationLevel level);
  // The second row of the filter bar (zip and IP range); its texts stay
  // part of the search while it is hidden.
  void toggleFilterExpanded();
  // The gear shows or hides the auto-refresh box; hiding it also closes the
  // interval menu that the box opened.
  void toggleAutoRefreshBox();
  // The default-billing selector opens or closes its option list and
  // touches no other menu.
  void toggleDefaultBillingMenu();

  // The top bar's theme and message buttons.
  void toggleTheme();
  void openMessages();

 private:
  // Lowers every menu and drop-down, then raises the level's drop-down.
  void openDropDown(LocationLevel level);
  // Lowers every drop-down and every other menu, then raises `menu`.
  void openMenu(RootPageChrome::Menu menu);

  RootPageChrome& chrome_;
  HomeSearchViewModel& search_;
};

}  // namespace kiv::ui
