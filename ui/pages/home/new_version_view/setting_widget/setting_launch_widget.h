#pragma once

#include <QAbstractButton>

#include "pages/home/new_version_view/setting_widget/setting_block.h"

namespace kiv::ui {

class HomeSettingViewModel;
class RootPageChrome;

// The launch-at-login switch: a track with a knob, on or off as the
// platform reports, in a lighter or darker shade while the pointer is over
// it (the settings' hover mark).
class LaunchSwitch : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr QSize kSize{44, 24};

  LaunchSwitch(HomeSettingViewModel& settings, const RootPageChrome& chrome,
               QWidget* parent = nullptr);
  QSize sizeHint() const override { return kSize; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  HomeSettingViewModel& settings_;
  const RootPageChrome& chrome_;
};

// The settings pane's first block: whether the program starts when the
// user logs in.
class SettingLaunchWidget : public SettingBlock {
  Q_OBJECT
 public:
  SettingLaunchWidget(HomeSettingViewModel& settings, const RootPageChrome& chrome,
                      QWidget* parent = nullptr);

  LaunchSwitch* launchSwitch() const { return switch_; }

 private:
  LaunchSwitch* switch_;
};

}  // namespace kiv::ui
