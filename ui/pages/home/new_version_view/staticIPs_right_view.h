#pragma once

#include "pages/home/new_version_view/right_pane_view.h"

namespace kiv::ui {

// The pane of the static residential IPs: the top bar over the pane's area, which is empty until
// its content is built.
class StaticIPsRightView : public RightPaneView {
  Q_OBJECT
 public:
  explicit StaticIPsRightView(HomePageController* controller, QWidget* parent = nullptr);
};

}  // namespace kiv::ui
