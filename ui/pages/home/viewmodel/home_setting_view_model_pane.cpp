// What the settings pane's fields do with each edit, the freeze time's
// saving, the launch-at-login switch and what a save says.
#include <QString>

#include <algorithm>

#include "common/effects.h"
#include "common/services.h"
#include "lang/tr.h"
#include "model/decimal_text.h"
#include "pages/home/viewmodel/home_setting_view_model.h"
#include "utils/key_value_store.h"
#include "utils/local_storage.h"
#include "utils/platform/device_info.h"

namespace kiv::ui {
namespace {

constexpr qint64 kHighestPortNumber = 65535;
constexpr int kPortDigits = 5;

bool isAllDigits(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString onlyDigitsOf(const QString& text) {
  QString digits;
  for (const QChar c : text) {
    if (c >= u'0' && c <= u'9') digits += c;
  }
  return digits;
}

}  // namespace

void HomeSettingViewModel::beginPortEdited(const QString& typed) {
  if (typed.isEmpty()) return;
  if (typed.size() > kPortDigits || !isAllDigits(typed)) {
    beginPortController.setText(QString::number(kHighestPortNumber));
  } else if (readDecimalInteger(typed).value_or(0) > kHighestPortNumber) {
    beginPortController.setText(QStringLiteral("0"));
  }
}

void HomeSettingViewModel::portNumEdited(const QString& typed) {
  const QString digits = onlyDigitsOf(typed);
  if (digits != typed) portNumController.setText(digits);
  const auto begin = readDecimalInteger(beginPortController.text());
  if (digits.isEmpty() || !begin) return;
  // A count too long to read is above any room left.
  const qint64 count = readDecimalInteger(digits).value_or(kHighestPortNumber + 1);
  if (*begin + count > kHighestPortNumber) {
    portNumController.setText(QString::number(std::max<qint64>(0, kHighestPortNumber - *begin)));
  }
}

void HomeSettingViewModel::freezeTimeEdited(const QString& typed) {
  const QString digits = onlyDigitsOf(typed);
  if (digits != typed) freezeTimeController.setText(digits);
}

void HomeSettingViewModel::saveFreezeTime() {
  LocalStorage& storage = services_.storage;
  const QString hours = freezeTimeController.text();
  if (hours.isEmpty()) {
    storage.removeSetting(setting::kFreezeTime);
  } else {
    storage.writeSetting(setting::kFreezeTime, hours);
  }
  tellSaved(trKey("savesuccess"));
}

void HomeSettingViewModel::tellSaved(const QString& successText) {
  KeyValueStore& store = services_.storage.store();
  const bool failedBefore = store.hasWriteFailed();
  store.flush();
  if (!store.hasWriteFailed()) {
    services_.effects.showSuccess(successText);
  } else if (failedBefore) {
    services_.effects.showError(trKey("Settings cannot be saved: %1").arg(store.filePath()));
  }
}

void HomeSettingViewModel::toggleLaunchAtStartup() {
  LaunchAtLogin& launch = services_.device.launchAtLogin();
  if (launch.isEnabled()) {
    launch.disable();
  } else {
    launch.enable();
  }
  isLaunchAtStartup = launch.isEnabled();
  launchSwitchHovered = false;
}

}  // namespace kiv::ui
