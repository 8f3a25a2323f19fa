#pragma once

#include "pages/home/new_version_view/right_pane_view.h"

namespace kiv::ui {

class StaticIPsListWidget;
class StaticIPsTypeWidget;

// The pane of the static residential IPs: under the top bar, the tab bar
// with "Port Forward List", then the list of static IPs with its bottom bar
// and identity gate.
class StaticIPsRightView : public RightPaneView {
  Q_OBJECT
 public:
  StaticIPsRightView(Kivporxymiantopview* topBar, StaticIPsTypeWidget* tabBar,
                     StaticIPsListWidget* list, QWidget* parent = nullptr);

  StaticIPsTypeWidget* tabBar() const { return tabBar_; }
  StaticIPsListWidget* list() const { return list_; }

 private:
  StaticIPsTypeWidget* tabBar_;
  StaticIPsListWidget* list_;
};

}  // namespace kiv::ui
