#pragma once

// The services of a user interface under test: a settings file of its own,
// a clock that can be pinned, fixed device answers, the effects recorder and
// everything built on them, with the real request layer, engine client and
// report listener.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>

#include "effects_recorder.h"
#include "lang/language_switch.h"
#include "services/service_set.h"
#include "support/ports.h"
#include "utils/clock.h"
#include "utils/key_value_store.h"
#include "utils/platform/device_info.h"
#include "utils/random_source.h"

namespace kiv::test {

// The system clock until a test pins it.
class TestClock final : public ui::Clock {
 public:
  qint64 unixSeconds() const override { return pinned ? *pinned : ui::SystemClock().unixSeconds(); }
  std::optional<qint64> pinned;
};

// Fixed answers about the machine: by default a local run (127.0.0.1), no
// machine identifier, no interfaces, and an autostart entry in the test's
// configuration folder.
class TestDevice final : public ui::DeviceInfo {
 public:
  QByteArray machineId() const override { return machine; }
  QList<ui::NetworkInterfaceEntry> networkInterfaces() const override { return interfaces; }
  bool keepsToLoopback() const override { return loopbackOnly; }
  ui::PackageInfo package() const override { return packageInfo; }
  ui::LaunchAtLogin& launchAtLogin() override { return autostart; }

  QByteArray machine;
  QList<ui::NetworkInterfaceEntry> interfaces;
  bool loopbackOnly = true;
  ui::PackageInfo packageInfo{"KIV_S5_Proxy_Test", "1.0.0", "100"};
  ui::XdgAutostartEntry autostart;
};

class RecordedLanguage final : public ui::LanguageSwitch {
 public:
  void switchTo(const ui::TextLocale& locale) override { chosen.append(locale); }
  QList<ui::TextLocale> chosen;
};

struct TestServiceOptions {
  channels::ChannelHub* hub = nullptr;
  // A free UDP port for the report listener unless given.
  ui::EnginePorts ports{ui::kEngineApiPort, 0};
  std::chrono::milliseconds connectTimeout = ui::HttpRequest::kConnectTimeout;
  std::chrono::milliseconds bindRepeatDelay = std::chrono::milliseconds(400);
  // The settings file; a fresh one in the services' folder unless given.
  QString settingsFile{};
};

class TestServices {
 public:
  explicit TestServices(TestServiceOptions options = {}) {
    EXPECT_TRUE(folder_.isValid());
    store_ = std::make_unique<ui::KeyValueStore>(
        options.settingsFile.isEmpty() ? folder_.path() + "/settings.ini" : options.settingsFile);
    if (options.ports.udpPort == 0) options.ports.udpPort = freeUdpPort();
    set_ = std::make_unique<ui::ServiceSet>(
        ui::ServiceLeaves{.effects = effects,
                          .store = *store_,
                          .clock = clock,
                          .random = random,
                          .device = device,
                          .language = language,
                          .hub = options.hub,
                          .ports = options.ports,
                          .connectTimeout = options.connectTimeout,
                          .bindRepeatDelay = options.bindRepeatDelay,
                          .imageCacheFolder = folder_.path() + "/images"});
  }

  ui::Services& services() { return set_->services(); }
  ui::LocalStorage& storage() { return services().storage; }
  ui::KeyValueStore& store() { return *store_; }
  ui::HttpRequest& http() { return set_->http(); }
  ui::Request& request() { return set_->request(); }
  QString folder() const { return folder_.path(); }

  EffectsRecorder effects;
  TestClock clock;
  ui::SystemRandom random;
  TestDevice device;
  RecordedLanguage language;

 private:
  QTemporaryDir folder_;
  std::unique_ptr<ui::KeyValueStore> store_;
  std::unique_ptr<ui::ServiceSet> set_;
};

}  // namespace kiv::test
