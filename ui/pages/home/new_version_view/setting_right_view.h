#pragma once

#include "pages/home/new_version_view/right_pane_view.h"

namespace kiv::ui {

// The settings pane: the top bar over the pane's area, which is empty until
// its content is built.
class SettingRightView : public RightPaneView {
  Q_OBJECT
 public:
  explicit SettingRightView(HomePageController* controller, QWidget* parent = nullptr);
};

}  // namespace kiv::ui
