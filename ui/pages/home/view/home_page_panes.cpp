/*
 * Builds the widget tree of the main view from the inside out: the small widgets first, then the
 * panes that hold them, then the view that joins the panes with the left column. The controller is
 * the only source of what the widgets need, and widgets that must agree are given the same part or
 * view model, which is how a change in one reaches another. Nothing is kept here, so calling a
 * builder again makes a separate set of widgets over the same shared state.
 */
#include "pages/home/view/home_page_panes.h"

#include "common/services.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/new_version_view/apiProxy_widget/apiProxy_widget.h"
#include "pages/home/new_version_view/ispProxy_right_view.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxyBottom_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxyListType_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxyList_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxyTodayList_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_autoProxy_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_favoriteList_view.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_filter_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_pane.h"
#include "pages/home/new_version_view/kivProxy_left_view.h"
#include "pages/home/new_version_view/kivProxy_top_view.h"
#include "pages/home/new_version_view/kivProxy_view.h"
#include "pages/home/new_version_view/setting_right_view.h"
#include "pages/home/new_version_view/setting_widget/setting_default_billing_widget.h"
#include "pages/home/new_version_view/setting_widget/setting_freezeTime_widget.h"
#include "pages/home/new_version_view/setting_widget/setting_launch_widget.h"
#include "pages/home/new_version_view/setting_widget/setting_limitCountry_widget.h"
#include "pages/home/new_version_view/setting_widget/setting_port_widget.h"
#include "pages/home/new_version_view/staticIPs_right_view.h"
#include "pages/home/new_version_view/staticProxy_widget/staticIPs_list_widget.h"
#include "pages/home/new_version_view/staticProxy_widget/staticIPs_type_widget.h"

namespace kiv::ui {
namespace {

constexpr int kBottomBarTopMargin = 12;

// Each pane has a top bar of its own.
Kivporxymiantopview* makeTopBar(HomePageController& c) {
  // A widget can have only one parent, so one bar could not sit in three panes. The copies stay
  // alike because they are given the same parts.
  return new Kivporxymiantopview(c.chrome, *c.account, *c.menus, *c.pages, *c.dialogs,
                                 *c.providerData, c.services().images);
}

// The three widgets are created without a parent; the pane they are passed to is what brings them
// into the widget tree.
StaticIPsRightView* makeStaticIPsPane(HomePageController& c) {
  Kivporxymiantopview* topBar = makeTopBar(c);
  auto* tabBar = new StaticIPsTypeWidget(*c.navigation, *c.dialogs);
  auto* list = new StaticIPsListWidget(c.chrome, *c.account, *c.staticIps, *c.portMenu, *c.pages,
                                       c.services().clock);
  return new StaticIPsRightView(topBar, tabBar, list);
}

SettingRightView* makeSettingPane(HomePageController& c) {
  // Four of the five setting widgets work on this one view model; the default-billing one goes
  // through the account and the settings pane part instead.
  HomeSettingViewModel& settings = *c.homeSettingViewModel;
  Kivporxymiantopview* topBar = makeTopBar(c);
  return new SettingRightView(
      topBar, {.launch = new SettingLaunchWidget(settings, c.chrome),
               .port = new SettingPortWidget(settings, *c.settingsPane),
               .limitCountry = new SettingLimitCountryWidget(settings, *c.settingsPane),
               .freezeTime = new SettingFreezeTimeWidget(settings),
               .defaultBilling = new SettingDefaultBillingWidget(c.chrome, *c.menus, *c.account,
                                                                 *c.settingsPane)});
}

}  // namespace

// Sharing matters in this wiring: the tab bar, today's list and the filter bar use the same today
// part, the line list and the bottom bar the same lines, and the auto, API and filter views the
// same search view model. Giving one of them its own object would cut it off from the others. The
// designated initialisers have to stay in the order in which Views declares its members.
IspProxyPane* makeIspProxyPane(HomePageController& c, QWidget* parent) {
  IspProxyPane::Views views{
      .tabBar = new IspProxyListTypeWidget(c.chrome, *c.today, *c.favorites, *c.dialogs,
                                           *c.navigation, *c.ispProxyTopNavigationViewModel),
      .lineList = new IspProxyListWidget(c.chrome, *c.account, *c.lines, *c.portMenu),
      .todayList = new IspProxyTodayListWidget(c.chrome, *c.account, *c.today, *c.favorites),
      .favoriteList = new IspProxyFavoriteListView(c.chrome, *c.account, *c.favorites,
                                                   *c.portBindings, *c.portMenu),
      .autoProxy = new IspproxyAutoproxyWidget(c.chrome, *c.autoProxy, *c.homeSearchViewModel,
                                               *c.menus, *c.homeSettingViewModel),
      .apiProxy = new ApiProxyWidget(c.chrome, *c.apiLink, *c.homeSearchViewModel, *c.menus),
      .bottomBar =
          new IspProxyBottomWidget(c.chrome, *c.menus, *c.dialogs, *c.pages, *c.providerData,
                                   *c.lines, c.localAddress, kBottomBarTopMargin),
      .filterBar =
          [&c](QWidget* tab) {
            // The filter bar is passed as a function because its parent is a tab that this builder
            // doesn't have. The lambda holds the controller by reference, so it may run only while
            // the controller lives.
            return new IspProxyFilterWidget(c.chrome, *c.menus, *c.homeSearchViewModel,
                                            *c.ispProxyFilterViewModel, *c.today, c.autoRefreshText,
                                            tab);
          },
  };
  // The tab index is handed over as the chrome's property, so the pane works with the chrome's tab
  // state and not with a number read once.
  return new IspProxyPane(std::move(views), c.chrome.ispProxyTabIndex(), parent);
}

KivProxyView* makeMainView(HomePageController& c, QWidget* parent) {
  // The left column and the main view built at the end get the same left navigation view model,
  // which links the choice made in the column to the pane on show.
  auto* left = new KIVProxyLeftView(c.chrome, *c.pages, *c.dialogs, *c.navigation,
                                    *c.leftNavigationViewModel, c.version);
  Kivporxymiantopview* ispProxyTopBar = makeTopBar(c);
  // The rotating-IP pane gets no parent here, as the right view around it takes it; other callers
  // of makeIspProxyPane can pass one.
  auto* ispProxy = new IspProxyRightView(ispProxyTopBar, makeIspProxyPane(c, nullptr));
  StaticIPsRightView* staticIPs = makeStaticIPsPane(c);
  SettingRightView* setting = makeSettingPane(c);
  return new KivProxyView(left, *c.leftNavigationViewModel,
                          {.ispProxy = ispProxy, .staticIPs = staticIPs, .setting = setting},
                          parent);
}

}  // namespace kiv::ui
