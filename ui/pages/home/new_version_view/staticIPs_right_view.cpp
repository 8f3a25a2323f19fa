#include "pages/home/new_version_view/staticIPs_right_view.h"

namespace kiv::ui {

StaticIPsRightView::StaticIPsRightView(HomePageController* controller, QWidget* parent)
    : RightPaneView(controller, QStringLiteral("StaticIPsRightView"), parent) {}

}  // namespace kiv::ui
