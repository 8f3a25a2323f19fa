#pragma once

#include "pages/home/new_version_view/setting_widget/setting_block.h"

namespace kiv::ui {

class HomeSettingViewModel;
class SettingsPart;

// The local port range: the begin port and the port count, each fixed up
// by the settings view model as it is typed, and "Used", which checks and
// stores the range and gives the port table its new rows.
class SettingPortWidget : public SettingBlock {
  Q_OBJECT
 public:
  SettingPortWidget(HomeSettingViewModel& settings, SettingsPart& settingsPane,
                    QWidget* parent = nullptr);
};

}  // namespace kiv::ui
