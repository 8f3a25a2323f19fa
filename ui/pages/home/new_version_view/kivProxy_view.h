#pragma once

#include <QWidget>

namespace kiv::ui {

class IspProxyRightView;
class KIVProxyLeftView;
class LeftNavigationViewModel;
class SettingRightView;
class StaticIPsRightView;

// The main view, the bottom layer of the root page: the left column and,
// beside it, the pane the navigation has selected (exactly one of three,
// each shown while its flag of the navigation view model is true).
class KivProxyView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMargin = 10;

  struct Panes {
    IspProxyRightView* ispProxy;
    StaticIPsRightView* staticIPs;
    SettingRightView* setting;
  };

  KivProxyView(KIVProxyLeftView* leftView, LeftNavigationViewModel& navigation, Panes panes,
               QWidget* parent = nullptr);
};

}  // namespace kiv::ui
