#pragma once

#include "pages/home/new_version_view/right_pane_view.h"

namespace kiv::ui {

class IspProxyPane;

// The pane of the rotating residential IPs: the top bar over the pane's
// tabs, lists and bars.
class IspProxyRightView : public RightPaneView {
  Q_OBJECT
 public:
  IspProxyRightView(Kivporxymiantopview* topBar, IspProxyPane* pane, QWidget* parent = nullptr);
};

}  // namespace kiv::ui
