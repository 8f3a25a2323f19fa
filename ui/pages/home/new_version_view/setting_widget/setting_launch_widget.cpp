/*
 * Draws the launch switch by hand and puts it in a settings block. The view model owns both the on
 * state and the hover mark; a click only asks it to toggle, and the bound properties trigger a
 * repaint. The button is not checkable, so the knob moves when isLaunchAtStartup changes, not
 * because of the click itself.
 */
#include "pages/home/new_version_view/setting_widget/setting_launch_widget.h"

#include <QHBoxLayout>
#include <QPainter>

#include "pages/home/viewmodel/home_setting_view_model.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "widget/bindings.h"
#include "widget/hover_mark.h"
#include "widget/theme_palette.h"

namespace kiv::ui {
namespace {

constexpr int kKnobInset = 3;

}  // namespace

LaunchSwitch::LaunchSwitch(HomeSettingViewModel& form, const RootPageChrome& chrome,
                           QWidget* parent)
    : QAbstractButton(parent), settings_(form), chrome_(chrome) {
  setObjectName(QStringLiteral("LaunchSwitch"));
  setCursor(Qt::PointingHandCursor);
  setFixedSize(kSize);
  HomeSettingViewModel* settings = &settings_;
  bindHover(this, settings->launchSwitchHovered);
  connect(this, &QAbstractButton::clicked, this, [settings] { settings->toggleLaunchAtStartup(); });
  // Each value that paintEvent() reads is listed here; one left out would leave the old picture
  // standing when it changes.
  bindCall(
      this, [this] { update(); }, settings->isLaunchAtStartup, settings->launchSwitchHovered,
      chrome_.isDark());
}

void LaunchSwitch::paintEvent(QPaintEvent*) {
  const bool on = settings_.isLaunchAtStartup.value();
  const bool hovered = settings_.launchSwitchHovered.value();
  const bool dark = chrome_.isDark().value();
  ThemeColor track = ThemeColor::Border;
  if (on) {
    track = hovered ? ThemeColor::AccentHover : ThemeColor::Accent;
  } else if (hovered) {
    track = ThemeColor::TextDisabled;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(themeColor(track, dark));
  const QRectF area = rect();
  // With a height of 24 the corner radius is 12, so the ends are half circles.
  painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
  // The knob is 24 - 2 * 3 = 18 wide. On a track 44 wide it starts at 44 - 3 - 18 = 23 when on,
  // and at 3 when off.
  const qreal knob = area.height() - 2 * kKnobInset;
  const qreal left = on ? area.right() - kKnobInset - knob : area.left() + kKnobInset;
  painter.setBrush(themeColor(ThemeColor::OnAccent, dark));
  painter.drawEllipse(QRectF(left, area.top() + kKnobInset, knob, knob));
}

SettingLaunchWidget::SettingLaunchWidget(HomeSettingViewModel& settings,
                                         const RootPageChrome& chrome, QWidget* parent)
    : SettingBlock(QStringLiteral("SettingLaunchWidget"),
                   "Automatically launch KivS5Proxy when you turn on your device:", nullptr,
                   parent) {
  switch_ = new LaunchSwitch(settings, chrome, this);
  controls()->addWidget(switch_);
  controls()->addStretch(1);
}

}  // namespace kiv::ui
