#include "pages/home/viewmodel/root_page_chrome.h"

#include "pages/home/viewmodel/home_tab.h"

namespace kiv::ui {

void RootPageChrome::open(Menu menu) {
  // The language menu belongs to the open personal centre; the
  // default-billing list is its selector's own and touches nothing else.
  if (menu != Menu::Language && menu != Menu::DefaultBilling) closeMenus();
  menus_[index(menu)] = true;
}

void RootPageChrome::close(Menu menu) { menus_[index(menu)] = false; }

void RootPageChrome::closeMenus() {
  for (QProperty<bool>& menu : menus_) menu = false;
}

void RootPageChrome::setOpen(Overlay overlay, bool open) { overlays_[index(overlay)] = open; }

void RootPageChrome::selectIspTab(int tab) {
  ispProxyTabIndex_ = tab;
  isFavoriteTab_ = tab == Tab::Favorites;
  isTodayTab_ = tab == Tab::TodayList;
  showBottomBar_ = tab != Tab::ApiProxy;
}

void RootPageChrome::toggleAutoRefreshBox() {
  showAutoRefreshBox_ = !showAutoRefreshBox_.value();
  if (!showAutoRefreshBox_.value()) close(Menu::AutoRefresh);
}

}  // namespace kiv::ui
