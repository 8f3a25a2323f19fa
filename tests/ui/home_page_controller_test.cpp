// The home controller's start-up and account session against the stand-in
// provider on loopback.
#include <cstdlib>

#include "kiv/build_settings.h"
#include "support/debug_capture.h"
#include "support/full_backlog_listener.h"
#include "support/home_controller_fixture.h"
#include "support/qstring_printer.h"
#include "utils/event_bus.h"
#include "utils/local_storage.h"
#include "utils/public_methods.h"

namespace kiv::ui {
namespace {

TEST_F(HomePageControllerTest, FirstStartWithAnEmptyStore) {
  auto* controller = registry_.find<HomePageController>();
  ASSERT_TRUE(waitUntil([&] { return controller->configModel.value().flush_country.has_value(); }));

  EXPECT_EQ(controller->languageCode.value(), "en");
  EXPECT_FALSE(controller->isLogin.value());
  EXPECT_EQ(controller->loginEmailController.text(), "");
  EXPECT_EQ(controller->loginPasswordController.text(), "");
  EXPECT_EQ(storage().getEXNum(), 100);
  EXPECT_EQ(storage().getBeginPort(), "50000");
  EXPECT_EQ(storage().getPortNum(), "10");
  const auto rows = controller->portForwardList.value();
  ASSERT_EQ(rows.size(), 10);
  EXPECT_EQ(rows.front().port, "50000");
  EXPECT_EQ(rows.back().port, "50009");
  EXPECT_FALSE(controller->autoRefreshModel.value().isAutoRefresh);
  EXPECT_EQ(controller->autoRefreshModel.value().refreshTime, 5);
  EXPECT_EQ(controller->apiProxyFilter.value().port, "50000");
  EXPECT_EQ(controller->apiProxyFilter.value().num, "10");
  EXPECT_EQ(controller->apiProxyFilter.value().format, "txt");
  EXPECT_EQ(controller->autoProxyFilter.value().port, "40000");
  EXPECT_EQ(controller->homeSettingViewModel->autoSwitchTimeController.text(), "30");
  EXPECT_EQ(controller->effectiveTime, 86400);
  EXPECT_EQ(controller->version.value(), getPackageVersionNum());

  // Signed out, the billing-mode check asks for the sign-in dialog instead of
  // a balance, and nothing signs in or starts the engine.
  EXPECT_TRUE(waitUntil([&] { return effects_.dialogs.contains(DialogKind::SignIn); }));
  QTest::qWait(200);
  EXPECT_EQ(countOf("/api/get_ip_balance"), 0);
  EXPECT_EQ(countOf("/api/login"), 0);
  EXPECT_TRUE(engineCalls_.isEmpty());
}

struct EffectiveTimeCase {
  const char* name;
  Json value;
  int expected;
  // What the engine's start is given: the time, or 0 for none.
  const char* engineArgument;
};

class ConfigEffectiveTime : public HomePageControllerTest,
                            public ::testing::WithParamInterface<EffectiveTimeCase> {};

// A positive whole number of seconds, as text or as a number, is the
// provider's choice (a small one too); anything else keeps a day, and never
// keeps the engine from starting.
TEST_P(ConfigEffectiveTime, IsAPositiveWholeNumberOrADay) {
  provider_.standin().account().content.mergeConfig({{"effective_time", GetParam().value}});
  storeSignIn();
  auto* controller = start();
  EXPECT_EQ(controller->effectiveTime, GetParam().expected);
  ASSERT_TRUE(waitUntil([&] { return !callsOf("start").isEmpty(); })) << "the engine starts";
  EXPECT_EQ(callsOf("start").front().arguments.value("effectiveTime"), GetParam().engineArgument);
}

INSTANTIATE_TEST_SUITE_P(Table, ConfigEffectiveTime,
                         ::testing::Values(EffectiveTimeCase{"decimal", "3600", 3600, "3600"},
                                           EffectiveTimeCase{"number", 3600, 3600, "3600"},
                                           EffectiveTimeCase{"small", "60", 60, "60"},
                                           EffectiveTimeCase{"zero", "0", 86400, "0"},
                                           EffectiveTimeCase{"negative", -60, 86400, "0"},
                                           EffectiveTimeCase{"letters", "36x0", 86400, "0"},
                                           EffectiveTimeCase{"missing", nullptr, 86400, "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The port check's address: the configuration's, unless it names none (an
// empty address counts as none); then the build's IP-information address.
TEST_F(HomePageControllerTest, AnEmptyCheckAddressCountsAsNone) {
  const struct {
    const char* name;
    Json configured;
    QString used;
  } cases[] = {
      {"configured", "http://127.0.0.1:1/ipinfo", "http://127.0.0.1:1/ipinfo"},
      {"empty", "", QString::fromUtf8(build::kCheckIpUrl)},
      {"blank", "  ", QString::fromUtf8(build::kCheckIpUrl)},
      {"absent", nullptr, QString::fromUtf8(build::kCheckIpUrl)},
  };
  auto* controller = start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigModel config = controller->configModel.value();
    config.check_ip_url = c.configured.is_null()
                              ? std::nullopt
                              : std::optional<QString>(QString::fromStdString(c.configured));
    controller->configModel = config;
    EXPECT_EQ(controller->checkAddress(), c.used);
  }
}

TEST_F(HomePageControllerTest, ConfigurationTimeOutIsAskedAgain) {
  test::FullBacklogListener stalled;
  services_.http().setConnectTimeout(std::chrono::milliseconds(300));
  const std::string standinUrl = provider_.standin().accountApiUrl();
  ::setenv("KIV_ACCOUNT_API_URL", ("http://127.0.0.1:" + std::to_string(stalled.port())).c_str(),
           1);
  auto* controller = registry_.find<HomePageController>();
  // The first request times out; its repeat reaches the provider.
  ASSERT_TRUE(waitUntil([&] { return effects_.errors.contains("Connection timed out!"); }));
  ::setenv("KIV_ACCOUNT_API_URL", standinUrl.c_str(), 1);
  EXPECT_TRUE(waitUntil([&] { return controller->configModel.value().flush_country.has_value(); }));
}

TEST_F(HomePageControllerTest, StoredSignInFlagWithoutARecordMakesNoRequest) {
  storage().saveIsLogin(true);
  auto* controller = start();
  EXPECT_TRUE(controller->isLogin.value());
  QTest::qWait(200);
  EXPECT_EQ(countOf("/api/login"), 0);
  EXPECT_TRUE(engineCalls_.isEmpty());
}

TEST_F(HomePageControllerTest, AutomaticSignInStartsTheEngineOnceWithTheStoredRange) {
  const LoginModel stored = storeSignIn();
  storage().saveBeginPort("50000");
  storage().savePortNum("10");
  provider_.standin().controls().setIpBalance(7);
  provider_.standin().account().content.mergeConfig({{"effective_time", nullptr}});

  auto* controller = start();
  // The stored record fills the sign-in fields, the password deciphered.
  EXPECT_EQ(controller->loginEmailController.text(), kUser);
  EXPECT_EQ(controller->loginPasswordController.text(), kPassword);
  EXPECT_EQ(controller->feedbackViewModel->nameController.text(), stored.info->username);

  ASSERT_TRUE(waitUntil([&] { return !callsOf("start").isEmpty(); }));
  EXPECT_EQ(countOf("/api/login"), 1) << "the stand-in accepted the stored password";
  const QVariantMap arguments = callsOf("start").front().arguments;
  EXPECT_EQ(arguments.value("username"), stored.info->username);
  EXPECT_EQ(arguments.value("password"), kPassword);
  EXPECT_EQ(arguments.value("uuid"), getUUID(storage(), services_.device));
  EXPECT_EQ(arguments.value("startPort"), "50000");
  EXPECT_EQ(arguments.value("portNum"), "10");
  EXPECT_EQ(arguments.value("apiPort"), "10456");
  EXPECT_EQ(arguments.value("udpPort"), QString::number(services_.services().udp.port()));
  EXPECT_EQ(arguments.value("userBalanceIpT"), "7");
  EXPECT_EQ(arguments.value("effectiveTime"), "0");
  EXPECT_EQ(arguments.value("innerIp"), controller->localAddress.value());
  EXPECT_TRUE(waitUntil([&] { return services_.services().udp.isListening(); }));

  // A second sign-in finds the engine started.
  test::DebugCapture debug;
  bool signedIn = false;
  controller->login([&] { signedIn = true; });
  ASSERT_TRUE(waitUntil([&] { return signedIn; }));
  controller->startProxy();
  QTest::qWait(200);
  EXPECT_EQ(callsOf("start").size(), 1);
  EXPECT_FALSE(debug.startingWith("startProxy skipped: proxy already running").isEmpty());
}

TEST_F(HomePageControllerTest, RefusedSignInChangesNothing) {
  auto* controller = start();
  controller->loginEmailController.setText(kUser);
  controller->loginPasswordController.setText("wrong");
  bool called = false;
  controller->login([&] { called = true; });
  ASSERT_TRUE(waitUntil([&] { return !effects_.errors.isEmpty(); }));
  EXPECT_TRUE(effects_.errors.last().endsWith("\n-login-")) << effects_.errors.last().toStdString();
  EXPECT_FALSE(called);
  EXPECT_FALSE(controller->isLogin.value());
  EXPECT_FALSE(storage().getIsLogin());
  EXPECT_FALSE(storage().getLoginModel().has_value());
  EXPECT_EQ(controller->loginPasswordController.text(), "wrong");
}

TEST_F(HomePageControllerTest, PasswordSignInStoresTheAccountAndEndsABrowserPoll) {
  auto* controller = start();
  controller->googleLoginPoll.start([] {});
  controller->loginEmailController.setText(kUser);
  controller->loginPasswordController.setText(kPassword);
  int called = 0;
  controller->login([&] { ++called; });
  ASSERT_TRUE(waitUntil([&] { return called == 1; }));

  EXPECT_TRUE(controller->isLogin.value());
  EXPECT_TRUE(storage().getIsLogin());
  ASSERT_TRUE(storage().getLoginModel().has_value());
  EXPECT_EQ(controller->loginModel.value().session_id, storage().getLoginModel()->session_id);
  EXPECT_FALSE(controller->googleLoginPoll.isRunning());
  EXPECT_EQ(controller->feedbackViewModel->feedbackEmailController.text(), kUser);
  // The user's data and the billing mode load, and the engine starts.
  EXPECT_TRUE(waitUntil([&] { return controller->ipBalance.value() == 1000; }));
  EXPECT_TRUE(waitUntil([&] { return controller->currentBalance.value() == 1000; }));
  EXPECT_TRUE(waitUntil([&] { return countOf("/v2/get_area_list") == 1; }));
  EXPECT_TRUE(waitUntil([&] { return storage().hasSetting(setting::kIspJson); }));
  EXPECT_TRUE(waitUntil([&] { return callsOf("start").size() == 1; }));
  EXPECT_TRUE(controller->isProxyStarted);
}

TEST_F(HomePageControllerTest, SignInTimeOutIsSentAgainWithoutTheCallback) {
  auto* controller = start();
  test::FullBacklogListener stalled;
  services_.http().setConnectTimeout(std::chrono::milliseconds(300));
  const std::string standinUrl = provider_.standin().accountApiUrl();
  ::setenv("KIV_ACCOUNT_API_URL", ("http://127.0.0.1:" + std::to_string(stalled.port())).c_str(),
           1);
  controller->loginEmailController.setText(kUser);
  controller->loginPasswordController.setText(kPassword);
  bool called = false;
  controller->login([&] { called = true; });
  ASSERT_TRUE(waitUntil([&] { return effects_.errors.contains("Connection timed out!"); }));
  ::setenv("KIV_ACCOUNT_API_URL", standinUrl.c_str(), 1);

  ASSERT_TRUE(waitUntil([&] { return controller->isLogin.value(); }));
  QTest::qWait(100);
  EXPECT_FALSE(called) << "the repeat carries no success callback";
}

TEST_F(HomePageControllerTest, SignOutClearsTheSessionAndStopsTheEngineLater) {
  storeSignIn();
  auto* controller = start();
  ASSERT_TRUE(waitUntil([&] { return callsOf("start").size() == 1; }));
  ASSERT_TRUE(waitUntil([&] { return controller->currentBalance.value() == 1000; }));
  ASSERT_TRUE(waitUntil([&] { return services_.services().udp.isListening(); }));

  controller->logout();
  EXPECT_FALSE(controller->isLogin.value());
  EXPECT_FALSE(storage().getIsLogin());
  EXPECT_EQ(controller->ipBalance.value(), 0);
  EXPECT_EQ(controller->flowBalance.value(), 0);
  EXPECT_EQ(controller->currentBalance.value(), 1000) << "kept";
  EXPECT_FALSE(storage().getLoginModel().has_value());
  EXPECT_FALSE(controller->loginModel.value().session_id.has_value());
  EXPECT_EQ(controller->loginEmailController.text(), kUser) << "kept for the next sign-in";
  EXPECT_EQ(controller->feedbackViewModel->nameController.text(), "");
  EXPECT_FALSE(controller->isProxyStarted);
  EXPECT_FALSE(services_.services().udp.isListening());
  EXPECT_TRUE(callsOf("close").isEmpty()) << "the engine stops a moment later";
  EXPECT_TRUE(waitUntil([&] { return callsOf("close").size() == 1; }));
  EXPECT_TRUE(waitUntil([&] { return countOf("/api/logout") == 1; }));
}

struct BillingCase {
  const char* name;
  int storedMode;
  QString billingType;
  QString balanceUnit;
  bool ipBilling;
  int currentBalance;
};

class BillingMode : public HomePageControllerTest,
                    public ::testing::WithParamInterface<BillingCase> {};

TEST_P(BillingMode, FollowsTheStoredDefault) {
  storeSignIn();
  storage().LocaAddDefualDM(GetParam().storedMode);
  provider_.standin().controls().setIpBalance(1000);
  provider_.standin().controls().setFlowBalance(50);
  auto* controller = start();
  bool done = false;
  controller->ChekBM([&] { done = true; });
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_EQ(controller->billingType.value(), GetParam().billingType);
  EXPECT_EQ(controller->balanceUnit.value(), GetParam().balanceUnit);
  EXPECT_EQ(controller->isIpBilling.value(), GetParam().ipBilling);
  EXPECT_EQ(controller->isFlowBilling.value(), !GetParam().ipBilling);
  EXPECT_EQ(services_.services().shared.ipBillingActive, GetParam().ipBilling);
  EXPECT_EQ(controller->currentBalance.value(), GetParam().currentBalance);
}

INSTANTIATE_TEST_SUITE_P(Table, BillingMode,
                         ::testing::Values(BillingCase{"per_ip", 0, "1", "IPS", true, 1000},
                                           BillingCase{"traffic", 1, "2", "G", false, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomePageControllerTest, SignedOutBalanceOpensTheSignInDialogWithoutARequest) {
  auto* controller = start();
  // The signed-out start asks for a sign-in first.
  ASSERT_TRUE(waitUntil([&] { return effects_.dialogs.contains(DialogKind::SignIn); }));
  effects_.dialogs.clear();
  provider_.standin().requestLog().clear();
  bool yielded = false;
  std::optional<int> balance = 7;
  controller->getIpsNumber(true, true, [&](std::optional<int> value) {
    yielded = true;
    balance = value;
  });
  EXPECT_TRUE(yielded);
  EXPECT_EQ(balance, std::nullopt) << "no balance is read while signed out";
  EXPECT_TRUE(waitUntil([&] { return effects_.dialogs.count(DialogKind::SignIn) == 1; }));
  controller->startProxy();
  EXPECT_TRUE(waitUntil([&] { return effects_.dialogs.count(DialogKind::SignIn) == 2; }));
  EXPECT_FALSE(controller->isProxyStarted);
  QTest::qWait(100);
  EXPECT_EQ(countOf("/api/get_ip_balance"), 0);
  EXPECT_TRUE(engineCalls_.isEmpty());
}

TEST_F(HomePageControllerTest, LineReportReloadsHistoryAndRowsThenBalances) {
  storeSignIn();
  auto* controller = start();
  ASSERT_TRUE(waitUntil([&] { return controller->ipBalance.value() == 1000; }));
  TodayListModel reported;
  reported.ip = "203.0.113.7";
  reported.BindPort = "50003";
  storage().addApiHistoryList({reported});
  provider_.standin().controls().setIpBalance(999);

  services_.services().events.publish(ApiHistoryListEvent{});
  ASSERT_TRUE(waitUntil([&] { return controller->apiHistoryList.value().size() == 1; }));
  EXPECT_EQ(controller->apiHistoryList.value().front().ip, "203.0.113.7");
  EXPECT_EQ(controller->portForwardList.value().size(), 10);
  EXPECT_TRUE(waitUntil([&] { return controller->ipBalance.value() == 999; }));
}

TEST_F(HomePageControllerTest, BrowserPollSignsInOnlyOnceTheBrowserIsDone) {
  auto* controller = start();
  int called = 0;
  controller->CheakGoogle([&] { ++called; });
  ASSERT_TRUE(waitUntil([&] { return countOf("/api/google_login_status") == 1; }));
  QTest::qWait(200);
  EXPECT_FALSE(controller->isLogin.value()) << "code -1: not yet";
  EXPECT_TRUE(effects_.errors.isEmpty()) << "and silent";

  provider_.standin().account().sessions.markDeviceSignedIn(
      getUUID(storage(), services_.device).toStdString(), kUser);
  controller->CheakGoogle([&] { ++called; });
  ASSERT_TRUE(waitUntil([&] { return called == 1; }));
  EXPECT_TRUE(controller->isLogin.value());
  EXPECT_EQ(controller->loginEmailController.text(), kUser);
  EXPECT_TRUE(waitUntil([&] { return callsOf("start").size() == 1; }));
}

}  // namespace
}  // namespace kiv::ui
