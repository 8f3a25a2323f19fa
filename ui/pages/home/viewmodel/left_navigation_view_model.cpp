#include "pages/home/viewmodel/left_navigation_view_model.h"

namespace kiv::ui {

void LeftNavigationViewModel::leftNavigationClick(int button) {
  if (button < IspProxy || button > StaticIPs) return;
  // The API button only raises its flag: it has no pane and marks nothing.
  if (button != ApiProxy) selectedButton = button;
  showIspProxyPane = button == IspProxy;
  showSettingPane = button == Setting;
  showApiProxyPane = button == ApiProxy;
  showStaticIPsPane = button == StaticIPs;
}

}  // namespace kiv::ui
