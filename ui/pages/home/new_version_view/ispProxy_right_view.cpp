#include "pages/home/new_version_view/ispProxy_right_view.h"

namespace kiv::ui {

IspProxyRightView::IspProxyRightView(HomePageController* controller, QWidget* parent)
    : RightPaneView(controller, QStringLiteral("IspProxyRightView"), parent) {}

}  // namespace kiv::ui
