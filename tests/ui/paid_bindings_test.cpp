// A customer's paid bindings, end to end, against the real engine and a
// stand-in that keeps its day in a state folder: lines bound from the line
// list, the today list and the favourites stay bound across today refreshes
// and across a restart of both the program and the provider, until the
// customer frees one; the favourite star works on every today row.
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include "channels/channel_hub.h"
#include "common/instance_registry.h"
#include "host/linked_engine.h"
#include "host/s5_proxy_plugin.h"
#include "initial_binding.h"
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/binding_part.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/today_list_part.h"
#include "support/linked_engine_fixture.h"
#include "support/qstring_printer.h"
#include "support/sign_in.h"
#include "utils/crypto_utils.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

using test::waitUntil;

standin::awaitable<standin::HttpReply> targetPage(const standin::HttpRequest&) {
  co_return standin::HttpReply::text(kTargetBody);
}

class PaidBindings : public ::testing::Test {
 protected:
  PaidBindings()
      : gatewayHost_(test::uniqueLoopbackAddress()),
        ports_{.apiPort = test::freeTcpPort(), .udpPort = test::freeUdpPort()},
        services_({.hub = &hub_, .ports = ports_}) {}

  void SetUp() override {
    ASSERT_TRUE(workDir_.isValid());
    ASSERT_TRUE(stateDir_.isValid());
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(workDir_.path());
    ::setenv("KIV_GATEWAY_HOST", gatewayHost_.c_str(), 1);
    hostPlugin_ = std::make_unique<host::S5ProxyPlugin>(std::make_shared<host::LinkedEngine>());
    hostPlugin_->registerOn(hub_);
    services_.services().delays.rebindAfterStartMs = 200;
    startProvider();
  }

  void TearDown() override {
    stopProgram();
    hostPlugin_.reset();
    provider_.reset();
    QDir::setCurrent(previousDir_);
    ::unsetenv("KIV_GATEWAY_HOST");
  }

  // The provider, keeping its day in the state folder.
  void startProvider() {
    auto options = test::StandinProvider::defaultOptions();
    options.gateways = {{gatewayHost_, standin::kGatewayPort}};
    options.stateDir = stateDir_.path().toStdString();
    provider_.emplace(options, [](standin::Standin& s) {
      s.accountRoutes().add("GET", "/e2e/target", targetPage);
    });
  }

  // The program: its controller starts (and signs in by itself once the
  // sign-in is stored), then the engine.
  void startProgram() {
    registry_.emplace();
    InitialBinding::dependencies(*registry_, services_.services());
    c_ = registry_->find<HomePageController>();
    c_->localAddress = "127.0.0.1";
  }

  // The program starts and the customer signs in with the dialog's fields;
  // waits for the engine and the first line of the list.
  void startProgramAndSignIn() {
    startProgram();
    c_->dialogFields.loginEmailController.setText(test::kTestUser);
    c_->dialogFields.loginPasswordController.setText("secret-pw");
    c_->account->login();
    ASSERT_TRUE(waitUntil([&] { return engineServes(); }, 30000));
    ASSERT_TRUE(waitUntil([&] { return c_->lines->lineList().size() >= 1; }));
  }

  // The program ends: the controller goes and the engine stops.
  void stopProgram() {
    if (!registry_) return;
    registry_.reset();
    c_ = nullptr;
    services_.services().udp.onSocketDone();
    bool closed = false;
    services_.services().channel.closeProxy([&](const auto&) { closed = true; });
    EXPECT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_TRUE(waitUntil([&] { return !engineAnswers(); }, 30000));
  }

  // The engine answers and the window took its start's answer.
  bool engineServes() { return services_.services().engine.isEngineServing() && engineAnswers(); }

  bool engineAnswers() {
    std::optional<bool> answered;
    services_.http().request(
        "/api/check_local", Json::object(),
        QStringLiteral("http://127.0.0.1:%1").arg(ports_.apiPort),
        [&](int, const QString&) { answered = false; }, [&](const Json&) { answered = true; });
    (void)QTest::qWaitFor([&] { return answered.has_value(); }, 10000);
    return answered.value_or(false);
  }

  std::optional<std::string> through(const QString& port) {
    return curl({"--socks5-hostname", "127.0.0.1:" + port.toStdString(),
                 provider_->standin().accountApiUrl() + "/e2e/target"});
  }

  bool rowBoundTo(const QString& port, const QString& ip) {
    for (const PortForwardModel& row : c_->portBindings->portForwardList().value()) {
      if (row.port == port) return row.bindIP.value_or(QString()) == ip;
    }
    return false;
  }

  void refreshToday() {
    bool merged = false;
    c_->today->MgetTodayListRequest(0, false, [&](const QList<TodayListModel>&) { merged = true; });
    ASSERT_TRUE(waitUntil([&] { return merged; }));
  }

  std::optional<TodayListModel> todayEntryOf(const QString& ip) {
    for (const TodayListModel& entry : c_->today->todayList().value()) {
      if (entry.ip == ip) return entry;
    }
    return std::nullopt;
  }

  bool bind(const QString& port, SetPortType type, const std::optional<FavoriteListModel>& favorite,
            const std::optional<LineModel>& line, const std::optional<TodayListModel>& today) {
    std::optional<bool> bound;
    c_->binding->MiansetPortSession(port, type, favorite, line, today, {.isLoading = true},
                                    [&](bool ok) { bound = ok; });
    EXPECT_TRUE(waitUntil([&] { return bound.has_value(); }));
    return bound.value_or(false);
  }

  // The stand-in's day of the account holds the line.
  bool extractedAtTheProvider(const QString& ip) {
    for (const auto& entry : provider_->standin().account().lists.today(test::kTestUser)) {
      if (entry.ip == ip.toStdString()) return true;
    }
    return false;
  }

  std::string gatewayHost_;
  QTemporaryDir workDir_;
  QTemporaryDir stateDir_;
  QString previousDir_;
  std::optional<test::StandinProvider> provider_;
  channels::ChannelHub hub_;
  std::unique_ptr<host::S5ProxyPlugin> hostPlugin_;
  EnginePorts ports_;
  test::TestServices services_;
  test::EffectsRecorder& effects_ = services_.effects;
  std::optional<InstanceRegistry> registry_;
  HomePageController* c_ = nullptr;
};

TEST_F(PaidBindings, StayBoundAcrossRefreshesAndRestartsUntilFreed) {
  startProgram();
  c_->dialogFields.loginEmailController.setText(test::kTestUser);
  c_->dialogFields.loginPasswordController.setText("secret-pw");
  bool signedIn = false;
  c_->account->login([&] { signedIn = true; });
  ASSERT_TRUE(waitUntil([&] { return signedIn; }));
  ASSERT_TRUE(waitUntil([&] { return engineServes(); }, 30000));
  ASSERT_TRUE(waitUntil([&] { return c_->lines->lineList().size() >= 3; }));
  const LineModel fromList = c_->lines->lineList().at(0);
  const LineModel forToday = c_->lines->lineList().at(1);
  const LineModel forFavourite = c_->lines->lineList().at(2);
  const int first = test::freeTcpPortRange(3);
  const QString listPort = QString::number(first);
  const QString todayPort = QString::number(first + 1);
  const QString favouritePort = QString::number(first + 2);

  // A line bound from the line list becomes the account's at the provider.
  ASSERT_TRUE(bind(listPort, SetPortType::fromProxyList, std::nullopt, fromList, std::nullopt));
  ASSERT_TRUE(waitUntil([&] { return extractedAtTheProvider(fromList.ip); }));

  // Two lines extracted through the extraction link: one is bound from the
  // today list, the other from the favourites.
  for (const LineModel& line : {forToday, forFavourite}) {
    provider_->extract(test::kTestUser, line.ip.toStdString(),
                       CryptoUtils::tavroskDecrypto(line.sn).toStdString());
  }
  refreshToday();
  const auto todayEntry = todayEntryOf(forToday.ip);
  ASSERT_TRUE(todayEntry.has_value());
  ASSERT_TRUE(bind(todayPort, SetPortType::fromTodayList, std::nullopt, std::nullopt, todayEntry));

  // The star works on every today row.
  refreshToday();
  ASSERT_EQ(c_->today->todayList().size(), 3);
  for (const TodayListModel& entry : c_->today->todayList().value()) {
    effects_.toasts.clear();
    c_->favorites->toggleTodayFavorite(entry);
    ASSERT_TRUE(waitUntil([&] { return !effects_.toasts.isEmpty(); }));
    EXPECT_EQ(effects_.toasts.first(), "IP collection succeeded") << entry.ip.toStdString();
    ASSERT_TRUE(waitUntil([&] { return c_->favorites->isFavoriteIp(entry.ip); }));
  }
  std::optional<FavoriteListModel> favourite;
  for (const FavoriteListModel& f : c_->favorites->favoriteList().value()) {
    if (f.ip == forFavourite.ip) favourite = f;
  }
  ASSERT_TRUE(favourite.has_value());
  ASSERT_TRUE(
      bind(favouritePort, SetPortType::fromFavoriteList, favourite, std::nullopt, std::nullopt));

  const QList<QPair<QString, QString>> bound{
      {listPort, fromList.ip}, {todayPort, forToday.ip}, {favouritePort, forFavourite.ip}};
  const auto expectAllBound = [&](const char* when) {
    SCOPED_TRACE(when);
    for (const auto& [port, ip] : bound) {
      EXPECT_TRUE(rowBoundTo(port, ip)) << port.toStdString();
      EXPECT_EQ(through(port), std::optional<std::string>(kTargetBody)) << port.toStdString();
      const auto entry = todayEntryOf(ip);
      ASSERT_TRUE(entry.has_value()) << ip.toStdString();
      EXPECT_EQ(entry->BindPort, port) << "the today list shows the line bound";
    }
  };
  refreshToday();
  refreshToday();
  expectAllBound("after two today refreshes");

  // The program and the provider restart.
  stopProgram();
  provider_.reset();
  startProvider();
  startProgram();
  ASSERT_TRUE(waitUntil([&] { return engineServes(); }, 30000)) << "signed in by itself";
  for (const auto& [port, ip] : bound) {
    EXPECT_TRUE(waitUntil([&] { return through(port).has_value(); }, 30000))
        << port.toStdString() << " is bound again";
  }
  refreshToday();
  refreshToday();
  expectAllBound("after the restart");
  ASSERT_TRUE(waitUntil([&] { return c_->favorites->favoriteList().size() == 3; }))
      << "the favourites are the provider's";

  // Until the customer frees one.
  c_->portBindings->freePortAndRefresh(todayPort);
  ASSERT_TRUE(waitUntil([&] { return !rowBoundTo(todayPort, forToday.ip); }));
  EXPECT_TRUE(waitUntil([&] { return !through(todayPort).has_value(); }));
  EXPECT_TRUE(rowBoundTo(listPort, fromList.ip));
  EXPECT_TRUE(rowBoundTo(favouritePort, forFavourite.ip));
}

// A line moved to another port keeps only its new port: the engine lets the
// old one go, its row is freed, and a restart binds the line once.
TEST_F(PaidBindings, ATodayEntryMovedToAnotherPortIsBoundOnceAcrossARestart) {
  ASSERT_NO_FATAL_FAILURE(startProgramAndSignIn());
  const LineModel line = c_->lines->lineList().at(0);
  const int first = test::freeTcpPortRange(2);
  const QString oldPort = QString::number(first);
  const QString newPort = QString::number(first + 1);

  ASSERT_TRUE(bind(oldPort, SetPortType::fromProxyList, std::nullopt, line, std::nullopt));
  refreshToday();
  const auto entry = todayEntryOf(line.ip);
  ASSERT_TRUE(entry.has_value());
  effects_.toasts.clear();
  ASSERT_TRUE(bind(newPort, SetPortType::fromTodayList, std::nullopt, std::nullopt, entry));
  EXPECT_TRUE(
      effects_.toasts.contains(trKey("Forward Port Success; the line left port %1").arg(oldPort)))
      << "the customer hears which working port the line left";

  const auto movedOnce = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_TRUE(rowBoundTo(newPort, line.ip));
    EXPECT_FALSE(rowBoundTo(oldPort, line.ip)) << "the old row is freed";
    EXPECT_EQ(through(newPort), std::optional<std::string>(kTargetBody));
    EXPECT_TRUE(waitUntil([&] { return !through(oldPort).has_value(); }))
        << "the engine let the old port go";
  };
  movedOnce("after the move");

  stopProgram();
  startProgram();
  ASSERT_TRUE(waitUntil([&] { return engineServes(); }, 30000)) << "signed in by itself";
  ASSERT_TRUE(waitUntil([&] { return through(newPort).has_value(); }, 30000));
  movedOnce("after the restart");
}

// A stored row whose port another program holds when the program starts
// keeps its line: the customer is told once, and the row is bound as soon as
// the port is free again, without a new charge.
TEST_F(PaidBindings, ARowTheStartCouldNotBindIsBoundOnceItsPortIsFree) {
  services_.services().delays.rebindRetryMs = 200;
  ASSERT_NO_FATAL_FAILURE(startProgramAndSignIn());
  const LineModel line = c_->lines->lineList().at(0);
  const QString port = QString::number(test::freeTcpPort());
  ASSERT_TRUE(bind(port, SetPortType::fromProxyList, std::nullopt, line, std::nullopt));
  stopProgram();

  // Another program takes the port while ours is closed.
  QTcpServer holder;
  ASSERT_TRUE(holder.listen(QHostAddress::Any, port.toUShort()));
  const qint64 balance = provider_->standin().controls().ipBalance(test::kTestUser);
  effects_.toasts.clear();
  startProgram();
  const QString notice = trKey("Ports not bound yet, tried again every 30 s: %1").arg(port);
  ASSERT_TRUE(waitUntil([&] { return effects_.toasts.contains(notice); }, 30000));
  EXPECT_TRUE(rowBoundTo(port, line.ip)) << "the row keeps its line";
  EXPECT_FALSE(through(port).has_value());

  holder.close();
  EXPECT_TRUE(
      waitUntil([&] { return through(port) == std::optional<std::string>(kTargetBody); }, 30000))
      << "bound once the port is free";
  EXPECT_TRUE(rowBoundTo(port, line.ip));
  EXPECT_EQ(effects_.toasts.count(notice), 1) << "told once";
  EXPECT_EQ(provider_->standin().controls().ipBalance(test::kTestUser), balance)
      << "binding the paid line again costs nothing";
}

}  // namespace
}  // namespace kiv::ui
