#pragma once

#include "pages/home/new_version_view/setting_widget/setting_block.h"

namespace kiv::ui {

class HomeSettingViewModel;
class SettingsPart;

// The country limit of the location pickers: codes joined by "," (or "All"
// for none), saved by "Save" when every code names a known country.
class SettingLimitCountryWidget : public SettingBlock {
  Q_OBJECT
 public:
  SettingLimitCountryWidget(HomeSettingViewModel& settings, SettingsPart& settingsPane,
                            QWidget* parent = nullptr);
};

}  // namespace kiv::ui
