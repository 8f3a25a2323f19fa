#pragma once

#include "pages/home/new_version_view/setting_widget/setting_block.h"

namespace kiv::ui {

class HomeSettingViewModel;

// The line freeze time in whole hours: digits only, kept by "Save" until it
// is changed (an empty field removes it).
class SettingFreezeTimeWidget : public SettingBlock {
  Q_OBJECT
 public:
  explicit SettingFreezeTimeWidget(HomeSettingViewModel& form, QWidget* parent = nullptr);
};

}  // namespace kiv::ui
