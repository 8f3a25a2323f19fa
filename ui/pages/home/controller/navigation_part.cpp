/*
 * Turns presses on the left navigation and the top tabs into changes of the window's chrome and
 * navigation view models, which it holds by reference and does not own. List work goes out through
 * hooks: a tab's filter is restored when its tab or the rotating-IP pane is chosen, and the
 * favourites are reloaded when their tab is. Pane and rotating-IP tab switches end by closing the
 * open menus.
 */
#include "pages/home/controller/navigation_part.h"

#include "pages/home/controller/root_menus_part.h"
#include "pages/home/viewmodel/home_tab.h"
#include "pages/home/viewmodel/left_navigation_view_model.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "pages/home/viewmodel/tab_navigation_view_models.h"

namespace kiv::ui {

NavigationPart::NavigationPart(RootPageChrome& chrome, RootMenusPart& menus,
                               LeftNavigationViewModel& left,
                               IspProxyTopNavigationViewModel& ispTabs,
                               ApiProxyTopNavigationViewModel& apiTabs, NavigationHooks hooks,
                               QObject* parent)
    : QObject(parent),
      chrome_(chrome),
      menus_(menus),
      left_(left),
      ispTabs_(ispTabs),
      apiTabs_(apiTabs),
      hooks_(std::move(hooks)) {}

void NavigationPart::clickLeftButton(int button, bool dark) {
  // Back on the rotating-IP pane the filter bar shows its tab's filter again.
  if (button == LeftNavigationViewModel::IspProxy) {
    // The pane keeps its last tab while hidden, so the index comes from the chrome.
    hooks_.restoreTabFilter(chrome_.ispProxyTabIndex().value());
  }
  if (dark) {
    left_.DarkleftNavigationClick(button);
  } else {
    left_.leftNavigationClick(button);
  }
  menus_.closeAllPopupView();
}

void NavigationPart::selectPane(int button) {
  clickLeftButton(button, chrome_.isDark().value());
  // The static-IP pane's top bar has neither the billing box nor the picture.
  chrome_.setBillingBoxShown(button != LeftNavigationViewModel::StaticIPs);
}

void NavigationPart::ispProxyTopNavigationClick(int tab, bool dark) {
  // The tab passed in is used here, since the chrome's index is not updated until selectIspTab
  // below.
  hooks_.restoreTabFilter(tab);
  chrome_.selectIspTab(tab);
  if (tab == Tab::Favorites) hooks_.reloadFavorites();
  if (dark) {
    ispTabs_.DarkispProxyTopNavigationClick(tab);
  } else {
    ispTabs_.ispProxyTopNavigationClick(tab);
  }
  menus_.closeAllPopupView();
}

// Unlike the other switches, this one restores no filter and leaves the menus alone.
void NavigationPart::apiProxyTopNavigationClick() {
  chrome_.selectApiTab(1);
  apiTabs_.apiProxyTopNavigationClick();
}

}  // namespace kiv::ui
