#pragma once

#include <QObject>

#include <functional>

namespace kiv::ui {

class ApiProxyTopNavigationViewModel;
class IspProxyTopNavigationViewModel;
class LeftNavigationViewModel;
class RootMenusPart;
class RootPageChrome;

// What switching panes and tabs asks of the lists. Hooks: restoring a tab's
// filter spans the filter bar and the three lists, and navigation holds no
// list.
struct NavigationHooks {
  // The filter bar shows the saved filter of the tab (Tab) becoming visible.
  std::function<void(int tab)> restoreTabFilter;
  // The favourites tab shows the account's whole list afresh.
  std::function<void()> reloadFavorites;
};

// Which pane and which tab the window shows.
class NavigationPart : public QObject {
 public:
  NavigationPart(RootPageChrome& chrome, RootMenusPart& menus, LeftNavigationViewModel& left,
                 IspProxyTopNavigationViewModel& ispTabs, ApiProxyTopNavigationViewModel& apiTabs,
                 NavigationHooks hooks, QObject* parent);

  // A left-navigation button (1 rotating IPs, 2 settings, 4 static IPs):
  // selects its pane and closes every menu.
  void clickLeftButton(int button, bool dark);
  // The navigation item's tap: clickLeftButton, and the top bar's billing
  // box shows on every pane but the static-IP one.
  void selectPane(int button);
  // A tab of the rotating-IP pane (1..5): selects it, shows the bottom bar
  // on every tab but the API one, closes every menu.
  void ispProxyTopNavigationClick(int tab, bool dark);
  void apiProxyTopNavigationClick();

 private:
  RootPageChrome& chrome_;
  RootMenusPart& menus_;
  LeftNavigationViewModel& left_;
  IspProxyTopNavigationViewModel& ispTabs_;
  ApiProxyTopNavigationViewModel& apiTabs_;
  NavigationHooks hooks_;
};

}  // namespace kiv::ui
