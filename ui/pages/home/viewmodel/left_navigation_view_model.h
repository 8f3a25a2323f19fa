#pragma once

#include <QObject>
#include <QProperty>

namespace kiv::ui {

// The left navigation's selection and the main pane it shows. The views draw
// the selected item from `selectedButton` in the current theme, so a theme
// switch always shows the current selection.
class LeftNavigationViewModel : public QObject {
  Q_OBJECT
 public:
  // The navigation buttons: the rotating-IP pane, the settings pane, the
  // API pane (which has no pane of its own) and the static-IP pane.
  enum Button { IspProxy = 1, Setting = 2, ApiProxy = 3, StaticIPs = 4 };

  using QObject::QObject;

  // Selects a button and shows its pane; any other number does nothing. The
  // light and dark variants are called from the two themes and act alike.
  void leftNavigationClick(int button);
  void DarkleftNavigationClick(int button) { leftNavigationClick(button); }

  QProperty<int> selectedButton{IspProxy};
  QProperty<bool> showIspProxyPane{true};
  QProperty<bool> showStaticIPsPane{false};
  QProperty<bool> showSettingPane{false};
  QProperty<bool> showApiProxyPane{false};
};

}  // namespace kiv::ui
