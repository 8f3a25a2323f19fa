// Pane and tab switching of the home controller.
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/kiv_proxy_type_switch_util.h"
#include "pages/home/controller/root_menus_part.h"
#include "pages/home/viewmodel/home_tab.h"

namespace kiv::ui {

void HomePageController::clickLeftButton(int button, bool dark) {
  // Back on the rotating-IP pane the filter bar shows its tab's filter again.
  if (button == LeftNavigationViewModel::IspProxy) {
    KIVProxyTypeSwitchUtil::kivProxyTypeClick(*this, chrome.ispProxyTabIndex.value());
  }
  if (dark) {
    leftNavigationViewModel->DarkleftNavigationClick(button);
  } else {
    leftNavigationViewModel->leftNavigationClick(button);
  }
  menus->closeAllPopupView();
}

void HomePageController::selectPane(int button) {
  clickLeftButton(button, chrome.isDark.value());
  // The static-IP pane's top bar has neither the billing box nor the picture.
  chrome.showBillingBox = button != LeftNavigationViewModel::StaticIPs;
}

void HomePageController::ispProxyTopNavigationClick(int tab, bool dark) {
  KIVProxyTypeSwitchUtil::kivProxyTypeClick(*this, tab);
  chrome.ispProxyTabIndex = tab;
  chrome.isFavoriteTab = tab == Tab::Favorites;
  // The favourites tab always shows the account's whole list afresh.
  if (tab == Tab::Favorites) favorites->MiangetCollectListRequest(true);
  chrome.isTodayTab = tab == Tab::TodayList;
  chrome.showBottomBar = tab != Tab::ApiProxy;
  if (dark) {
    ispProxyTopNavigationViewModel->DarkispProxyTopNavigationClick(tab);
  } else {
    ispProxyTopNavigationViewModel->ispProxyTopNavigationClick(tab);
  }
  menus->closeAllPopupView();
}

void HomePageController::apiProxyTopNavigationClick() {
  chrome.apiProxyTabIndex = 1;
  apiProxyTopNavigationViewModel->apiProxyTopNavigationClick();
}

}  // namespace kiv::ui
