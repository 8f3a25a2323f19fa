#pragma once

// A home controller started against the stand-in provider on loopback, with
// a recording "s5_proxy_plugin" channel in place of the host's engine.

#include <gtest/gtest.h>

#include <QTest>

#include <optional>

#include "channels/channel_hub.h"
#include "common/instance_registry.h"
#include "http/request_repository.h"
#include "initial_binding.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/provider_data_part.h"
#include "sign_in.h"
#include "standin_provider.h"
#include "support/ports.h"
#include "test_services.h"
#include "utils/local_storage.h"

namespace kiv::ui {

using test::waitUntil;

inline constexpr char kUser[] = "alice@example.com";
inline constexpr char kPassword[] = "secret-pw";

struct EngineCall {
  QString method;
  QVariantMap arguments;
};

class HomePageControllerTest : public ::testing::Test {
 protected:
  HomePageControllerTest() : services_({.hub = &hub_}) {}

  void SetUp() override {
    hub_.setHandler("s5_proxy_plugin", [this](const QString& method, const QVariant& arguments,
                                              channels::ReplyCallback reply) {
      engineCalls_.append({method, arguments.toMap()});
      reply(channels::ChannelReply::success(QString()));
    });
    delays().balanceRefreshMs = 50;
    delays().engineStopMs = 50;
    InitialBinding::dependencies(registry_, services_.services());
  }

  void TearDown() override { registry_.reset(); }

  Delays& delays() { return services_.services().delays; }
  LocalStorage& storage() { return services_.storage(); }

  // Creates the controller, which runs its start-up, and waits until the
  // configuration has arrived.
  HomePageController* start() {
    auto* controller = registry_.find<HomePageController>();
    EXPECT_TRUE(waitUntil(
        [&] { return controller->providerData->configModel().value().flush_country.has_value(); }));
    return controller;
  }

  // A sign-in record as the stand-in hands it out, stored as after a sign-in.
  LoginModel storeSignIn() {
    const LoginModel login =
        test::storeSignIn(services_.services().repository, storage(), kUser, kPassword);
    provider_.standin().requestLog().clear();
    return login;
  }

  int countOf(const std::string& path) { return provider_.countOf(path); }

  QList<EngineCall> callsOf(const QString& method) const {
    QList<EngineCall> calls;
    for (const auto& call : engineCalls_) {
      if (call.method == method) calls.append(call);
    }
    return calls;
  }

  test::StandinProvider provider_;
  channels::ChannelHub hub_;
  test::TestServices services_;
  test::EffectsRecorder& effects_ = services_.effects;
  InstanceRegistry registry_;
  QList<EngineCall> engineCalls_;
};

}  // namespace kiv::ui
