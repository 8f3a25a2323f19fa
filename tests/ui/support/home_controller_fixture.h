#pragma once

// A home controller started against the stand-in provider on loopback, with
// a recording "s5_proxy_plugin" channel in place of the host's engine.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include "channels/channel_hub.h"
#include "common/config.h"
#include "common/global_ip_billing.h"
#include "common/host_channels.h"
#include "common/initial_binding.h"
#include "common/instance_registry.h"
#include "http/http_request.h"
#include "http/request_repository.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/login/google_login_poll.h"
#include "overlay_recorder.h"
#include "support/ports.h"
#include "standin_provider.h"
#include "utils/key_value_store.h"
#include "utils/socket_udp_utils.h"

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
  void SetUp() override {
    ASSERT_TRUE(store_.isValid());
    KeyValueStore::useSharedFile(store_.path() + "/settings.ini");
    setHostChannelHub(&hub_);
    hub_.setHandler("s5_proxy_plugin", [this](const QString& method, const QVariant& arguments,
                                              channels::ReplyCallback reply) {
      engineCalls_.append({method, arguments.toMap()});
      reply(channels::ChannelReply::success(QString()));
    });
    SocketUDPUtils::instance().setPort(test::freeUdpPort());
    HomePageController::delays() = {.balanceRefreshMs = 50, .engineStopMs = 50};
    InitialBinding::dependencies(InstanceRegistry::global());
    globalIpBilling = true;
  }

  void TearDown() override {
    InstanceRegistry::global().reset();
    GoogleLoginPoll::cancel();
    SocketUDPUtils::instance().onSocketDone();
    setHostChannelHub(nullptr);
    HomePageController::delays() = {};
    HttpRequest::setConnectTimeoutForTesting(HttpRequest::kConnectTimeout);
    globalIpBilling = true;
  }

  // Creates the controller, which runs its start-up, and waits until the
  // configuration has arrived.
  HomePageController* start() {
    auto* controller = InstanceRegistry::global().find<HomePageController>();
    EXPECT_TRUE(waitUntil([&] { return controller->configModel.value().flush_country.has_value(); }));
    return controller;
  }

  // A sign-in record as the stand-in hands it out, stored as after a sign-in.
  LoginModel storeSignIn() {
    std::optional<LoginModel> login;
    RequestRepository().login(kUser, kPassword, {}, [&](const LoginModel& m) { login = m; });
    EXPECT_TRUE(waitUntil([&] { return login.has_value(); }));
    saveLoginModel(*login);
    saveIsLogin(true);
    provider_.standin().requestLog().clear();
    return *login;
  }

  int countOf(const std::string& path) {
    int count = 0;
    for (const auto& entry : provider_.standin().requestLog().entries()) {
      if (entry.value("path", "") == path) ++count;
    }
    return count;
  }

  QList<EngineCall> callsOf(const QString& method) const {
    QList<EngineCall> calls;
    for (const auto& call : engineCalls_) {
      if (call.method == method) calls.append(call);
    }
    return calls;
  }

  test::StandinProvider provider_;
  QTemporaryDir store_;
  channels::ChannelHub hub_;
  QList<EngineCall> engineCalls_;
  test::OverlayRecorder overlay_;
};

}  // namespace kiv::ui
