#pragma once

#include <QObject>
#include <QProperty>

#include "pages/home/viewmodel/home_tab.h"

namespace kiv::ui {

// The selected tab of the rotating-IP pane: 1 line list, 2 today list,
// 3 favourites, 4 auto-proxy, 5 API extraction. The views draw the marks
// from it in the current theme.
class IspProxyTopNavigationViewModel : public QObject {
  Q_OBJECT
 public:
  static constexpr int kTabCount = ::kiv::ui::kTabCount;

  using QObject::QObject;

  // Marks the tab; numbers outside 1..5 change nothing. The light and dark
  // variants are called from the two themes and act alike.
  void ispProxyTopNavigationClick(int tab) {
    if (tab >= 1 && tab <= kTabCount) selectedTab = tab;
  }
  void DarkispProxyTopNavigationClick(int tab) { ispProxyTopNavigationClick(tab); }

  QProperty<int> selectedTab{1};
};

// The static-IP pane's tab bar has one tab, always selected.
class ApiProxyTopNavigationViewModel : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  void apiProxyTopNavigationClick() { selectedTab = 1; }

  QProperty<int> selectedTab{1};
};

}  // namespace kiv::ui
