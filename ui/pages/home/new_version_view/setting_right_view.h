#pragma once

#include "pages/home/new_version_view/right_pane_view.h"

namespace kiv::ui {

class SettingDefaultBillingWidget;
class SettingFreezeTimeWidget;
class SettingLaunchWidget;
class SettingLimitCountryWidget;
class SettingPortWidget;

// The settings pane: under the top bar, five blocks top to bottom: launch
// at login, the local port range, the country limit, the line freeze time
// and the default billing model.
class SettingRightView : public RightPaneView {
  Q_OBJECT
 public:
  struct Blocks {
    SettingLaunchWidget* launch;
    SettingPortWidget* port;
    SettingLimitCountryWidget* limitCountry;
    SettingFreezeTimeWidget* freezeTime;
    SettingDefaultBillingWidget* defaultBilling;
  };

  SettingRightView(Kivporxymiantopview* topBar, Blocks blocks, QWidget* parent = nullptr);

  SettingLaunchWidget* launchBlock() const { return blocks_.launch; }
  SettingPortWidget* portBlock() const { return blocks_.port; }
  SettingLimitCountryWidget* limitCountryBlock() const { return blocks_.limitCountry; }
  SettingFreezeTimeWidget* freezeTimeBlock() const { return blocks_.freezeTime; }

 private:
  Blocks blocks_;
};

}  // namespace kiv::ui
