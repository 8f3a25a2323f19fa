#pragma once

#include <QString>

#include <memory>

#include "common/effects.h"
#include "lang/language_switch.h"
#include "services/service_set.h"
#include "utils/clock.h"
#include "utils/key_value_store.h"
#include "utils/platform/device_info.h"
#include "utils/random_source.h"

namespace kiv::ui {

// Where the program's services connect to the rest of the machine.
struct AppOptions {
  // The host's channels; none without a host (the engine can't start).
  channels::ChannelHub* hub = nullptr;
  QString settingsFile = KeyValueStore::defaultFilePath();
  EnginePorts ports{};
};

// The program's services: the settings file in the user's configuration
// folder, the system clock and secure random numbers, the running machine,
// the application's translator, the window's effects and the host's channels.
// A provider on loopback (the stand-in of a local run) keeps the device on
// 127.0.0.1, so no engine call or extraction link leaves the machine.
class AppServices {
 public:
  AppServices(Effects& effects, const AppOptions& options);

  Services& services() { return set_->services(); }

 private:
  KeyValueStore store_;
  SystemClock clock_;
  SystemRandom random_;
  SystemDeviceInfo device_;
  TranslatorLanguageSwitch language_;
  std::unique_ptr<ServiceSet> set_;
};

}  // namespace kiv::ui
