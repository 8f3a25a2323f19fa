#pragma once

#include "pages/home/new_version_view/right_pane_view.h"

class QPushButton;

namespace kiv::ui {

class SettingFreezeTimeWidget;
class SettingLaunchWidget;
class SettingLimitCountryWidget;
class SettingPortWidget;

// The settings pane: under the top bar, five blocks top to bottom: launch
// at login, the local port range, the country limit, the line freeze time
// and the default billing model. The default billing model's option list
// is a menu of the root page, which opens under this pane's selector.
class SettingRightView : public RightPaneView {
  Q_OBJECT
 public:
  explicit SettingRightView(HomePageController* controller, QWidget* parent = nullptr);

  SettingLaunchWidget* launchBlock() const { return launch_; }
  SettingPortWidget* portBlock() const { return port_; }
  SettingLimitCountryWidget* limitCountryBlock() const { return limitCountry_; }
  SettingFreezeTimeWidget* freezeTimeBlock() const { return freezeTime_; }

 private:
  QWidget* makeDefaultBillingBlock();

  SettingLaunchWidget* launch_ = nullptr;
  SettingPortWidget* port_ = nullptr;
  SettingLimitCountryWidget* limitCountry_ = nullptr;
  SettingFreezeTimeWidget* freezeTime_ = nullptr;
};

}  // namespace kiv::ui
