// The home controller's start-up and account session against the stand-in
// provider on loopback.
#include <algorithm>
#include <cstdlib>

#include "kiv/build_settings.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/api_link_part.h"
#include "pages/home/controller/auto_proxy_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/stored_port_table.h"
#include "pages/home/controller/stored_sign_in_retry.h"
#include "pages/home/controller/today_list_part.h"
#include "pages/home/viewmodel/isp_proxy_bottom_view_model.h"
#include "pages/home/viewmodel/login_view_model.h"
#include "support/debug_capture.h"
#include "support/full_backlog_listener.h"
#include "support/home_controller_fixture.h"
#include "support/part_probe.h"
#include "support/qstring_printer.h"
#include "utils/event_bus.h"
#include "utils/local_storage.h"
#include "utils/public_methods.h"

namespace kiv::ui {
namespace {

TEST_F(HomePageControllerTest, FirstStartWithAnEmptyStore) {
  // Looked up directly, so the test itself waits for the provider's configuration. A value in
  // flush_country is the sign that it has arrived.
  auto* controller = registry_.find<HomePageController>();
  ASSERT_TRUE(waitUntil(
      [&] { return controller->providerData->configModel().value().flush_country.has_value(); }));

  EXPECT_EQ(controller->chrome.languageCode().value(), "en");
  EXPECT_FALSE(controller->account->isLogin().value());
  EXPECT_EQ(controller->dialogFields.loginEmailController.text(), "");
  EXPECT_EQ(controller->dialogFields.loginPasswordController.text(), "");
  EXPECT_EQ(storage().getEXNum(), 100);
  EXPECT_EQ(storage().getBeginPort(), "50000");
  EXPECT_EQ(storage().getPortNum(), "10");
  // The range is the first port plus the count: 50000 with 10 ports gives rows up to 50000 + 10 -
  // 1 = 50009. The link filter below takes the same two values, while the automatic proxy has its
  // own port.
  const auto rows = controller->portBindings->portForwardList().value();
  ASSERT_EQ(rows.size(), 10);
  EXPECT_EQ(rows.front().port, "50000");
  EXPECT_EQ(rows.back().port, "50009");
  EXPECT_FALSE(controller->autoRefreshModel.value().isAutoRefresh);
  EXPECT_EQ(controller->autoRefreshModel.value().refreshTime, 5);
  EXPECT_EQ(controller->apiLink->apiProxyFilter().value().port, "50000");
  EXPECT_EQ(controller->apiLink->apiProxyFilter().value().num, "10");
  EXPECT_EQ(controller->apiLink->apiProxyFilter().value().format, "txt");
  EXPECT_EQ(controller->autoProxy->autoProxyFilter().value().port, "40000");
  EXPECT_EQ(controller->homeSettingViewModel->autoSwitchTimeController.text(), "30");
  EXPECT_EQ(controller->today->effectiveTime(), 86400);
  EXPECT_EQ(controller->version.value(), getPackageVersionNum());

  // Signed out, the billing-mode check asks for the sign-in dialog instead of
  // a balance, and nothing signs in or starts the engine.
  EXPECT_TRUE(waitUntil([&] { return effects_.dialogs.contains(DialogKind::SignIn); }));
  // Leaves time for a stray request or engine call, since the checks below are about things that
  // must not happen.
  QTest::qWait(200);
  EXPECT_EQ(countOf("/api/get_ip_balance"), 0);
  EXPECT_EQ(countOf("/api/login"), 0);
  EXPECT_TRUE(engineCalls_.isEmpty());
}

// The configured value is kept as JSON because its type is part of the case: the text "3600" and
// the number 3600 must give the same time.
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
  // Changed before the start, because the controller takes the time from the configuration it
  // loads then.
  provider_.standin().account().content.mergeConfig({{"effective_time", GetParam().value}});
  storeSignIn();
  auto* controller = start();
  EXPECT_EQ(controller->today->effectiveTime(), GetParam().expected);
  ASSERT_TRUE(waitUntil([&] { return !callsOf("start").isEmpty(); })) << "the engine starts";
  // The list and the engine fall back differently. For "36x0" the list uses a day, 86400 seconds,
  // but the engine is given "0", so a default is never passed on as if the provider had chosen it.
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
    // Starts from the configuration already loaded and changes one field, so the address is the
    // only difference between the rows.
    ConfigModel config = controller->providerData->configModel().value();
    // A JSON null becomes an absent value, while "" and two blanks stay present. That keeps three
    // separate ways of naming no address, which all have to end at the build's own.
    config.check_ip_url = c.configured.is_null()
                              ? std::nullopt
                              : std::optional<QString>(QString::fromStdString(c.configured));
    PartProbe::takeConfig(*controller->providerData, config);
    EXPECT_EQ(controller->today->checkAddress(), c.used);
  }
}

TEST_F(HomePageControllerTest, ConfigurationTimeOutIsAskedAgain) {
  // Connections to this listener are never completed, so they run into the time-out instead of
  // being refused. It lives until the end of the test, so a repeat sent before the address is
  // changed back times out as well.
  test::FullBacklogListener stalled;
  services_.http().setConnectTimeout(std::chrono::milliseconds(300));
  const std::string standinUrl = provider_.standin().accountApiUrl();
  ::setenv("KIV_ACCOUNT_API_URL", ("http://127.0.0.1:" + std::to_string(stalled.port())).c_str(),
           1);
  // The controller may only be created once the variable points at the stalled listener; otherwise
  // its first request would succeed and nothing would be repeated.
  auto* controller = registry_.find<HomePageController>();
  // The first request times out; its repeat reaches the provider.
  ASSERT_TRUE(waitUntil([&] { return effects_.errors.contains("Connection timed out!"); }));
  ::setenv("KIV_ACCOUNT_API_URL", standinUrl.c_str(), 1);
  // Nothing asks for the configuration again in this test, so its arrival proves that the
  // controller repeated the request by itself and used the address set by then.
  EXPECT_TRUE(waitUntil(
      [&] { return controller->providerData->configModel().value().flush_country.has_value(); }));
}

TEST_F(HomePageControllerTest, StoredSignInFlagWithoutARecordCountsAsSignedOut) {
  // Only the flag is stored. Without a record there is no account to sign in with, so the flag
  // alone must not count.
  storage().saveIsLogin(true);
  auto* controller = start();
  EXPECT_FALSE(controller->account->isLogin().value());
  // Waiting for the dialog lets the start get far enough for the two checks of what did not happen
  // to mean something.
  EXPECT_TRUE(waitUntil([&] { return effects_.dialogs.contains(DialogKind::SignIn); }));
  EXPECT_EQ(countOf("/api/login"), 0);
  EXPECT_TRUE(engineCalls_.isEmpty());
}

// Stored files that can't be read lose nothing: a sign-in record that can't
// be read keeps every stored row and list as it is (the lists are keyed by
// its user), and an unreadable port table is rebuilt from the range and the
// bindings the today lists know, with a word to the customer.
class StoredFaults : public HomePageControllerTest {
 protected:
  // A today entry of the stored account, bound to `port` `age` seconds ago,
  // and its row.
  TodayListModel bindStored(int port, const QString& ip, qint64 age) {
    // The moment of the binding, in Unix seconds: an age of 60 is a minute ago. The entry carries
    // it as text and the clock below is set to it.
    const qint64 when = services_.clock.unixSeconds() - age;
    TodayListModel entry("sn-" + ip, "server", ip, QString::number(when), "US", "TX", "Dallas",
                         "75001");
    entry.isBind = true;
    entry.status = "Online";
    entry.port = port;
    entry.BindPort = QString::number(port);
    // Pinned while the row is written, so the port table records the same time as the today entry.
    // Without this an old line would get a row that looks freshly bound.
    services_.clock.pinned = when;
    StoredPortTable(storage(), services_.clock)
        .updatePortForwardList(kPortFromToday, QString::number(port), ip, "Dallas", "US",
                               PortBinding{.todayListModel = entry});
    // Released at once, because the controller under test must see the real time to judge how old
    // the line is.
    services_.clock.pinned.reset();
    return entry;
  }
  // Counts the used rows in the store and not in the controller, so it shows what the next start
  // would find.
  int usedOnDisk() {
    const auto rows = storage().readWholePortForwardList().records;
    return int(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.isUsed(); }));
  }
};

TEST_F(StoredFaults, AnUnreadableSignInRecordFreesAndRewritesNothing) {
  const LoginModel account = storeSignIn();
  storage().saveBeginPort("50000");
  storage().savePortNum("10");
  // bindStored writes the row of the port table itself, but only returns the today entry. Both
  // entries are therefore saved here in one list.
  storage().updateTodayList({bindStored(50001, "10.0.0.1", 60), bindStored(50002, "10.0.0.2", 60)});
  // The raw text is compared, so even a rewrite that leaves equal rows in another form is noticed.
  const auto table = services_.store().text("PortForwardListData");
  // Both records are valid JSON and still no sign-in: one is a list, the other an object without
  // the expected fields.
  for (const char* record : {"[]", R"({"foo":1})"}) {
    SCOPED_TRACE(record);
    storage().writeSetting(setting::kLoginModel, QString::fromLatin1(record));
    auto* c = registry_.find<HomePageController>();
    EXPECT_FALSE(c->account->isLogin().value());
    EXPECT_TRUE(waitUntil([&] { return effects_.dialogs.contains(DialogKind::SignIn); }));
    EXPECT_EQ(services_.store().text("PortForwardListData"), table) << "the table stays";
    EXPECT_EQ(usedOnDisk(), 2);
    EXPECT_TRUE(callsOf("start").isEmpty()) << "no engine";
    EXPECT_EQ(countOf("/api/login"), 0);
    // Drops the controller and binds the dependencies again, so the next round makes a new one
    // that starts from the same store.
    registry_.reset();
    InitialBinding::dependencies(registry_, services_.services());
  }
  // The readable record is put back first, because the today lists are looked up by its user. Only
  // then can the test see that the list still has both entries.
  storage().saveLoginModel(account);
  ASSERT_TRUE(storage().getTodayList().has_value());
  EXPECT_EQ(storage().getTodayList()->size(), 2) << "the account's today list stays";
}

TEST_F(StoredFaults, AnUnreadablePortTableIsRebuiltFromTheTodayLists) {
  storeSignIn();
  storage().saveBeginPort("50000");
  storage().savePortNum("10");
  storage().updateTodayList({bindStored(50003, "10.0.0.3", 60)});
  // This text is not even JSON, so no row can be saved from it. What is left is the range 50000 to
  // 50009 and the today entry for 50003.
  storage().writeSetting(setting::kPortForwardListData, "{not a table");
  registry_.find<HomePageController>();
  // Checked without waiting: the table is rebuilt while the controller is being created.
  EXPECT_TRUE(effects_.toasts.contains("The port table was rebuilt"));
  const auto rows = storage().getPortForwardList();
  EXPECT_EQ(rows.size(), 10);
  const auto row = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.isUsed(); });
  ASSERT_NE(row, rows.end());
  EXPECT_EQ(row->port, "50003");
  EXPECT_EQ(row->bindIP, "10.0.0.3");
  EXPECT_EQ(usedOnDisk(), 1);
  EXPECT_TRUE(waitUntil([&] { return callsOf("start").size() == 1; }));
  // Asked again after the engine has started, so a second rebuild during the rest of the start
  // would show up as a second toast.
  EXPECT_EQ(effects_.toasts.count("The port table was rebuilt"), 1);
}

TEST_F(StoredFaults, PortsOfExpiredLinesAreFreedAtStartWithOneNotice) {
  storeSignIn();
  storage().saveBeginPort("50000");
  storage().savePortNum("10");
  // 172800 seconds, which is past the default life of a day (86400). Two of the lines below are
  // that old and one is a minute old, so two ports are freed and one stays used.
  const qint64 twoDays = 2 * 86400;
  storage().updateTodayList({bindStored(50001, "10.0.0.1", twoDays),
                             bindStored(50002, "10.0.0.2", twoDays),
                             bindStored(50004, "10.0.0.4", 60)});
  registry_.find<HomePageController>();
  // Filtering first and comparing the whole list means there is one notice with the total, not one
  // for each port.
  EXPECT_EQ(effects_.toasts.filter("expired ports were freed"),
            QStringList{"2 expired ports were freed"});
  EXPECT_EQ(usedOnDisk(), 1);
}

TEST_F(HomePageControllerTest, AutomaticSignInStartsTheEngineOnceWithTheStoredRange) {
  const LoginModel stored = storeSignIn();
  storage().saveBeginPort("50000");
  storage().savePortNum("10");
  provider_.standin().controls().setIpBalance(7);
  // No effective time is configured, so the engine is given "0" below. The balance of 7 set above
  // reappears among its arguments as text.
  provider_.standin().account().content.mergeConfig({{"effective_time", nullptr}});

  auto* controller = start();
  // The stored record fills the sign-in fields, the password deciphered.
  EXPECT_EQ(controller->dialogFields.loginEmailController.text(), kUser);
  EXPECT_EQ(controller->dialogFields.loginPasswordController.text(), kPassword);
  EXPECT_EQ(controller->feedbackViewModel->nameController.text(), stored.info->username);

  ASSERT_TRUE(waitUntil([&] { return !callsOf("start").isEmpty(); }));
  EXPECT_EQ(countOf("/api/login"), 1) << "the stand-in accepted the stored password";
  // Text values throughout: the range comes from the store, the UDP port and the local address
  // from the running services, and the password is the plain one, since the engine signs in with
  // it.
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
  // Signing in again would start the engine a second time if nothing remembered the first.
  // startProxy is then called directly as well, to test that guard without the sign-in around it.
  controller->account->login([&] { signedIn = true; });
  ASSERT_TRUE(waitUntil([&] { return signedIn; }));
  controller->account->startProxy();
  QTest::qWait(200);
  EXPECT_EQ(callsOf("start").size(), 1);
  // The logged line shows that the start was reached and skipped, which the unchanged count alone
  // would not prove.
  EXPECT_FALSE(debug.startingWith("startProxy skipped: proxy already running").isEmpty());
}

TEST_F(HomePageControllerTest, RefusedSignInChangesNothing) {
  auto* controller = start();
  controller->dialogFields.loginEmailController.setText(kUser);
  // The provider answers this one with a refusal, so the error is the sign that the attempt is
  // over and the checks below may run.
  controller->dialogFields.loginPasswordController.setText("wrong");
  bool called = false;
  controller->account->login([&] { called = true; });
  ASSERT_TRUE(waitUntil([&] { return !effects_.errors.isEmpty(); }));
  // The message ends with a line naming the request that failed.
  EXPECT_TRUE(effects_.errors.last().endsWith("\n-login-")) << effects_.errors.last().toStdString();
  EXPECT_FALSE(called);
  EXPECT_FALSE(controller->account->isLogin().value());
  EXPECT_FALSE(storage().getIsLogin());
  EXPECT_FALSE(storage().getLoginModel().has_value());
  // The typed password stays in the field, so the customer can correct it.
  EXPECT_EQ(controller->dialogFields.loginPasswordController.text(), "wrong");
}

// A provider that fails the start's sign-in: the window says why and reads
// as signed out, and the stored sign-in is tried again (here at a Refresh)
// until it succeeds; only then does the engine start.
TEST_F(HomePageControllerTest, AStartSignInThatFailsIsTriedAgainUntilTheEngineStarts) {
  storeSignIn();
  // Set before the start, so that the very first automatic sign-in meets the error page.
  provider_.standin().account().faults.set(
      "/api/login", standin::HttpReply::text("<html>Internal Server Error</html>", 500));
  auto* controller = start();
  ASSERT_TRUE(waitUntil([&] { return controller->account->storedSignInRetry().isWaiting(); }));
  EXPECT_FALSE(effects_.errors.isEmpty()) << "the request layer's message is shown";
  EXPECT_FALSE(controller->account->isLogin().value());
  // The retry signs in from this record, so a failed start must not delete it.
  EXPECT_TRUE(storage().getLoginModel().has_value()) << "the stored sign-in is kept";
  EXPECT_TRUE(callsOf("start").isEmpty());

  // Still down at the next Refresh: still waiting, still no engine.
  const int attempts = countOf("/api/login");
  controller->ispProxyBottomViewModel->refreshLineList();
  // The request is waited for first. The retry is already waiting from the first failure, so the
  // next condition alone would hold at once and prove nothing about this refresh.
  ASSERT_TRUE(waitUntil([&] { return countOf("/api/login") == attempts + 1; }));
  ASSERT_TRUE(waitUntil([&] { return controller->account->storedSignInRetry().isWaiting(); }));
  EXPECT_TRUE(callsOf("start").isEmpty());

  // With the fault gone, the same refresh that failed before now signs in. The engine's start
  // follows from that and is waited for as exactly one call.
  provider_.standin().account().faults.clear("/api/login");
  controller->ispProxyBottomViewModel->refreshLineList();
  ASSERT_TRUE(waitUntil([&] { return callsOf("start").size() == 1; }));
  EXPECT_TRUE(controller->account->isLogin().value());
  EXPECT_FALSE(controller->account->storedSignInRetry().isWaiting());
}

// Whatever comes back instead of an account, the sign-in and registration
// dialogs say so (the request layer's message) and nothing is signed in.
TEST_F(HomePageControllerTest, SignInAndRegistrationTellEveryBrokenAnswer) {
  auto* c = start();
  // The rows fail at different stages: the HTTP status, the parsing, the outer type, the content
  // of an answer that claims success, and the sheer size of 30 * 1024 * 1024 = 31457280 bytes.
  const struct {
    const char* name;
    standin::HttpReply reply;
  } cases[] = {
      {"a server error page", standin::HttpReply::text("<html>Internal Server Error</html>", 500)},
      {"no JSON", standin::HttpReply::text("<html>maintenance</html>")},
      {"a list", standin::HttpReply::json(nlohmann::ordered_json::array())},
      {"success without an account", standin::HttpReply::json({{"code", 0}, {"data", "x"}})},
      {"30 MB", standin::HttpReply::text(std::string(30 * 1024 * 1024, 'x'))},
  };
  auto& faults = provider_.standin().account().faults;
  for (const auto& broken : cases) {
    SCOPED_TRACE(broken.name);
    // Both routes get the same answer, so each row tests the sign-in and the registration alike.
    // The next round replaces it.
    faults.set("/api/login", broken.reply);
    faults.set("/api/register", broken.reply);

    // Errors pile up over the rounds, so each step waits for more than it started with. A fixed
    // count or a mere "not empty" would be met by an older message.
    const qsizetype before = effects_.errors.size();
    c->dialogFields.loginEmailController.setText(kUser);
    c->dialogFields.loginPasswordController.setText(kPassword);
    bool signedIn = false;
    c->account->login([&] { signedIn = true; });
    // A longer limit than usual, because the largest answer takes time to transfer.
    ASSERT_TRUE(waitUntil([&] { return effects_.errors.size() > before; }, 30000))
        << "the sign-in dialog tells the failure";
    EXPECT_FALSE(signedIn);

    // Counted anew, since the failed sign-in has just added its own message.
    const qsizetype beforeRegistration = effects_.errors.size();
    LoginViewModel* form = c->loginViewModel;
    form->emailController.setText("new@user.example");
    form->passwordController.setText("hunter22");
    form->codeController.setText("1234");
    bool registered = false;
    form->registerAccount([&] { registered = true; });
    ASSERT_TRUE(waitUntil([&] { return effects_.errors.size() > beforeRegistration; }, 30000))
        << "the registration dialog tells the failure";
    EXPECT_FALSE(registered);
    EXPECT_FALSE(c->account->isLogin().value());
    EXPECT_FALSE(storage().getIsLogin());
    // Each loading overlay must have been dismissed, or a broken answer would leave the window
    // covered.
    EXPECT_TRUE(effects_.events.count("loading") == effects_.events.count("dismiss"));
  }
  EXPECT_TRUE(callsOf("start").isEmpty());
}

TEST_F(HomePageControllerTest, PasswordSignInStoresTheAccountAndEndsABrowserPoll) {
  auto* controller = start();
  // A poll has to be running beforehand, or the check that the sign-in ended it would pass without
  // testing anything.
  PartProbe::startBrowserPoll(*controller->account);
  controller->dialogFields.loginEmailController.setText(kUser);
  controller->dialogFields.loginPasswordController.setText(kPassword);
  // A counter, so a callback that runs more than once can be told from one that runs once.
  int called = 0;
  controller->account->login([&] { ++called; });
  ASSERT_TRUE(waitUntil([&] { return called == 1; }));

  EXPECT_TRUE(controller->account->isLogin().value());
  EXPECT_TRUE(storage().getIsLogin());
  ASSERT_TRUE(storage().getLoginModel().has_value());
  // The session in memory and the stored one must be the same, because the next start continues
  // from the stored record.
  EXPECT_EQ(controller->account->loginModel().value().session_id,
            storage().getLoginModel()->session_id);
  EXPECT_FALSE(controller->account->googleLoginPoll().isRunning());
  EXPECT_EQ(controller->feedbackViewModel->feedbackEmailController.text(), kUser);
  // The user's data and the billing mode load, and the engine starts.
  EXPECT_TRUE(waitUntil([&] { return controller->account->ipBalance().value() == 1000; }));
  // Two separate values: the balance per IP, and the one shown for the current billing mode. They
  // load on their own after the sign-in, so each is waited for.
  EXPECT_TRUE(waitUntil([&] { return controller->account->currentBalance().value() == 1000; }));
  EXPECT_TRUE(waitUntil([&] { return countOf("/v2/get_area_list") == 1; }));
  EXPECT_TRUE(waitUntil([&] { return storage().hasSetting(setting::kIspJson); }));
  EXPECT_TRUE(waitUntil([&] { return callsOf("start").size() == 1; }));
  EXPECT_TRUE(controller->account->isProxyStarted());
}

TEST_F(HomePageControllerTest, SignInTimeOutIsSentAgainWithoutTheCallback) {
  auto* controller = start();
  // Set up only after the start, so the configuration has been loaded normally and the time-out
  // hits the sign-in.
  test::FullBacklogListener stalled;
  services_.http().setConnectTimeout(std::chrono::milliseconds(300));
  const std::string standinUrl = provider_.standin().accountApiUrl();
  ::setenv("KIV_ACCOUNT_API_URL", ("http://127.0.0.1:" + std::to_string(stalled.port())).c_str(),
           1);
  controller->dialogFields.loginEmailController.setText(kUser);
  controller->dialogFields.loginPasswordController.setText(kPassword);
  bool called = false;
  controller->account->login([&] { called = true; });
  // The first attempt has to time out before the address is changed back; otherwise it might never
  // have reached the stalled listener.
  ASSERT_TRUE(waitUntil([&] { return effects_.errors.contains("Connection timed out!"); }));
  ::setenv("KIV_ACCOUNT_API_URL", standinUrl.c_str(), 1);

  // Nobody calls login again, so becoming signed in shows that the repeat went through. The short
  // wait after it gives a late callback time to run before the flag is checked.
  ASSERT_TRUE(waitUntil([&] { return controller->account->isLogin().value(); }));
  QTest::qWait(100);
  EXPECT_FALSE(called) << "the repeat carries no success callback";
}

TEST_F(HomePageControllerTest, SignOutClearsTheSessionAndStopsTheEngineLater) {
  storeSignIn();
  auto* controller = start();
  // The engine, the balance and the UDP listener are all up before the sign-out, so each check
  // below sees something that was really there go away.
  ASSERT_TRUE(waitUntil([&] { return callsOf("start").size() == 1; }));
  ASSERT_TRUE(waitUntil([&] { return controller->account->currentBalance().value() == 1000; }));
  ASSERT_TRUE(waitUntil([&] { return services_.services().udp.isListening(); }));

  controller->logout();
  // From here to the check of the engine's close call nothing waits, so all of this has to be done
  // by the time logout returns.
  EXPECT_FALSE(controller->account->isLogin().value());
  EXPECT_FALSE(storage().getIsLogin());
  // Every balance goes with the account: the next one is not shown this one's.
  EXPECT_EQ(controller->account->ipBalance().value(), std::nullopt);
  EXPECT_EQ(controller->account->flowBalance().value(), std::nullopt);
  EXPECT_EQ(controller->account->currentBalance().value(), std::nullopt);
  EXPECT_FALSE(storage().getLoginModel().has_value());
  EXPECT_FALSE(controller->account->loginModel().value().session_id.has_value());
  EXPECT_EQ(controller->dialogFields.loginEmailController.text(), kUser) << "kept for the next sign-in";
  EXPECT_EQ(controller->feedbackViewModel->nameController.text(), "");
  EXPECT_FALSE(controller->account->isProxyStarted());
  EXPECT_FALSE(services_.services().udp.isListening());
  // Must stay directly behind the checks above: any wait before it would give the delayed stop
  // time to run and fail the test.
  EXPECT_TRUE(callsOf("close").isEmpty()) << "the engine stops a moment later";
  EXPECT_TRUE(waitUntil([&] { return callsOf("close").size() == 1; }));
  EXPECT_TRUE(waitUntil([&] { return countOf("/api/logout") == 1; }));
}

// The stored mode and the billing type count differently: mode 0 is type "1", billed per IP, and
// mode 1 is type "2", billed by traffic.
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
  // Stored before the start, so the controller never works with another default.
  storage().LocaAddDefualDM(GetParam().storedMode);
  // The two balances differ, so the current one shows which was read: 1000 for IPs, 50 for
  // traffic.
  provider_.standin().controls().setIpBalance(1000);
  provider_.standin().controls().setFlowBalance(50);
  auto* controller = start();
  // The callback marks the end of the check, after which all the values can be read without
  // further waiting.
  bool done = false;
  controller->account->ChekBM([&] { done = true; });
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_EQ(controller->account->billingType().value(), GetParam().billingType);
  EXPECT_EQ(controller->account->balanceUnit().value(), GetParam().balanceUnit);
  EXPECT_EQ(controller->account->isIpBilling().value(), GetParam().ipBilling);
  EXPECT_EQ(controller->account->isFlowBilling().value(), !GetParam().ipBilling);
  // The flag shared with the other services has to agree with the controller's own, or they would
  // bill by different modes.
  EXPECT_EQ(services_.services().shared.ipBillingActive, GetParam().ipBilling);
  EXPECT_EQ(controller->account->currentBalance().value(), GetParam().currentBalance);
}

INSTANTIATE_TEST_SUITE_P(Table, BillingMode,
                         ::testing::Values(BillingCase{"per_ip", 0, "1", "IPS", true, 1000},
                                           BillingCase{"traffic", 1, "2", "G", false, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomePageControllerTest, SignedOutBalanceOpensTheSignInDialogWithoutARequest) {
  auto* controller = start();
  // The signed-out start asks for a sign-in first.
  ASSERT_TRUE(waitUntil([&] { return effects_.dialogs.contains(DialogKind::SignIn); }));
  // The start's own dialog has been waited for and is removed, so the counts of 1 and 2 below
  // belong to the two calls made here.
  effects_.dialogs.clear();
  provider_.standin().requestLog().clear();
  bool yielded = false;
  // Starts with a value, so the empty result below can only come from the callback.
  std::optional<int> balance = 7;
  controller->account->getIpsNumber(true, true, [&](std::optional<int> value) {
    yielded = true;
    balance = value;
  });
  // Checked without waiting: while signed out, the callback runs before getIpsNumber returns.
  EXPECT_TRUE(yielded);
  EXPECT_EQ(balance, std::nullopt) << "no balance is read while signed out";
  EXPECT_TRUE(waitUntil([&] { return effects_.dialogs.count(DialogKind::SignIn) == 1; }));
  // Starting the engine needs an account too, so this call asks for a sign-in as well and leaves
  // the proxy marked as not started.
  controller->account->startProxy();
  EXPECT_TRUE(waitUntil([&] { return effects_.dialogs.count(DialogKind::SignIn) == 2; }));
  EXPECT_FALSE(controller->account->isProxyStarted());
  QTest::qWait(100);
  EXPECT_EQ(countOf("/api/get_ip_balance"), 0);
  EXPECT_TRUE(engineCalls_.isEmpty());
}

TEST_F(HomePageControllerTest, LineReportReloadsHistoryAndRowsThenBalances) {
  storeSignIn();
  auto* controller = start();
  ASSERT_TRUE(waitUntil([&] { return controller->account->ipBalance().value() == 1000; }));
  TodayListModel reported;
  reported.ip = "203.0.113.7";
  reported.BindPort = "50003";
  // The entry goes straight to the store, and the controller learns of it only through the event
  // below.
  storage().addApiHistoryList({reported});
  provider_.standin().controls().setIpBalance(999);

  // The event carries no line. It only says that the history has changed, and the controller reads
  // the list from the store.
  services_.services().events.publish(ApiHistoryListEvent{});
  ASSERT_TRUE(waitUntil([&] { return controller->apiHistoryList.value().size() == 1; }));
  EXPECT_EQ(controller->apiHistoryList.value().front().ip, "203.0.113.7");
  EXPECT_EQ(controller->portBindings->portForwardList().value().size(), 10);
  EXPECT_TRUE(waitUntil([&] { return controller->account->ipBalance().value() == 999; }));
}

TEST_F(HomePageControllerTest, BrowserPollSignsInOnlyOnceTheBrowserIsDone) {
  auto* controller = start();
  int called = 0;
  controller->account->CheakGoogle([&] { ++called; });
  // One status request has been sent and, after the pause, answered with "not yet". That must
  // neither sign in nor show an error, because it is the normal state while the customer is still
  // in the browser.
  ASSERT_TRUE(waitUntil([&] { return countOf("/api/google_login_status") == 1; }));
  QTest::qWait(200);
  EXPECT_FALSE(controller->account->isLogin().value()) << "code -1: not yet";
  EXPECT_TRUE(effects_.errors.isEmpty()) << "and silent";

  // The provider knows the browser's sign-in by this device's identifier, so it is marked under
  // the same one that the controller uses.
  provider_.standin().account().sessions.markDeviceSignedIn(
      getUUID(storage(), services_.device).toStdString(), kUser);
  controller->account->CheakGoogle([&] { ++called; });
  ASSERT_TRUE(waitUntil([&] { return called == 1; }));
  EXPECT_TRUE(controller->account->isLogin().value());
  // Nothing was typed in this test, so the address in the field comes from the account that the
  // poll returned.
  EXPECT_EQ(controller->dialogFields.loginEmailController.text(), kUser);
  // A sign-in through the browser goes on like one with a password: it starts the engine, once.
  EXPECT_TRUE(waitUntil([&] { return callsOf("start").size() == 1; }));
}

}  // namespace
}  // namespace kiv::ui
