#include "pages/home/new_version_view/setting_right_view.h"

namespace kiv::ui {

SettingRightView::SettingRightView(HomePageController* controller, QWidget* parent)
    : RightPaneView(controller, QStringLiteral("SettingRightView"), parent) {}

}  // namespace kiv::ui
