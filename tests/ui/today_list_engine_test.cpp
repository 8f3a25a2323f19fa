// The today list's actions against the real engine and the stand-in: the
// port check through a bound and a free port, a binding that lands while
// the today list is being fetched, and the rules of an IP return with the
// result each one gives.
#include "common/instance_registry.h"
#include "initial_binding.h"
#include "lang/tr.h"
#include "pages/home/controller/home_page_controller.h"
#include "support/linked_engine_fixture.h"
#include "support/qstring_printer.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

constexpr char kUser[] = "alice@example.com";

std::optional<std::string> curlThrough(const QString& port, const std::string& target) {
  return curl({"--socks5-hostname", "127.0.0.1:" + port.toStdString(), target});
}

QString boundIpOf(const QList<PortForwardModel>& rows, const QString& port) {
  for (const auto& row : rows) {
    if (row.port == port) return row.bindIP.value_or(QString());
  }
  return {};
}

class TodayListWithEngine : public LinkedEngineTest {
 protected:
  void SetUp() override {
    LinkedEngineTest::SetUp();
    services_.services().delays.engineStopMs = 0;
    InitialBinding::dependencies(registry_, services_.services());
    controller_ = registry_.find<HomePageController>();
    controller_->localAddress = "127.0.0.1";
    controller_->loginEmailController.setText(kUser);
    controller_->loginPasswordController.setText("secret-pw");
    bool signedIn = false;
    controller_->login([&] { signedIn = true; });
    ASSERT_TRUE(waitUntil([&] { return signedIn; }));
    ASSERT_TRUE(waitUntil([&] { return engineAnswers(); }, 30000)) << "sign-in starts the engine";
    ASSERT_TRUE(waitUntil([&] { return controller_->lineList.size() >= 2; }));
  }

  void TearDown() override {
    registry_.reset();
    LinkedEngineTest::TearDown();
  }

  // Binds a line of the list to a fresh local port; the port.
  QString bindLine(int row) {
    const QString port = QString::number(test::freeTcpPort());
    std::optional<bool> bound;
    controller_->MiansetPortSession(port, SetPortType::fromProxyList, std::nullopt,
                                    controller_->lineList.at(row), std::nullopt, {},
                                    [&](bool ok) { bound = ok; });
    EXPECT_TRUE(waitUntil([&] { return bound.has_value(); }));
    EXPECT_TRUE(bound.value_or(false)) << effects_.errors.join('\n').toStdString();
    return port;
  }

  // The check's result for an entry, once it is in.
  QString checked(const TodayListModel& entry) {
    controller_->detectPortWithAutoRebind(entry);
    EXPECT_TRUE(waitUntil([&] { return !controller_->isDetecting.value(); }));
    return controller_->detectResultText.value();
  }

  InstanceRegistry registry_;
  HomePageController* controller_ = nullptr;
};

TEST_F(TodayListWithEngine, ThePortCheckPassesThroughABoundPortOnly) {
  const QString bound = bindLine(0);
  TodayListModel entry;
  entry.BindPort = bound;
  EXPECT_EQ(checked(entry), trKey("The network proxy is successfully used."));

  TodayListModel free;
  free.port = test::freeTcpPort();
  EXPECT_EQ(checked(free), trKey("Detection failed")) << "no BindPort: the port number is checked";

  // A port text that is present but empty goes nowhere, however the number reads.
  TodayListModel empty;
  empty.BindPort = QString();
  empty.port = bound.toInt();
  controller_->detectPortWithAutoRebind(empty);
  EXPECT_FALSE(controller_->isDetecting.value());
  EXPECT_EQ(controller_->detectResultText.value(), trKey("Detection failed"));
}

TEST_F(TodayListWithEngine, ABindingThatLandsWhileTheListIsFetchedSurvivesTheMerge) {
  // The provider is slow to answer, so the binding lands while the fetch is out.
  provider_.standin().account().faults.setDelay("/v2/get_today_info", 3s);
  bool merged = false;
  controller_->MgetTodayListRequest(0, false, [&](const QList<TodayListModel>&) { merged = true; });
  const LineModel line = controller_->lineList.at(1);
  const QString port = bindLine(1);
  ASSERT_FALSE(merged) << "the binding landed before the answer";
  ASSERT_TRUE(waitUntil([&] { return merged; }));

  EXPECT_EQ(boundIpOf(controller_->portForwardList.value(), port), line.ip);
  EXPECT_EQ(boundIpOf(services_.storage().getPortForwardList(), port), line.ip);
  bool listed = false;
  for (const TodayListModel& entry : controller_->todayList.value()) {
    if (entry.ip == line.ip) listed = entry.isBind == true && entry.BindPort == port;
  }
  EXPECT_TRUE(listed) << "the merge shows the line bound to its port";
  EXPECT_EQ(curlThrough(port, target()), std::optional<std::string>(kTargetBody));
}

// One return of an IP: the entry as the list holds it, and how it ends.
struct ReturnCase {
  const char* name;
  HomePageController::ReturnIpFrom from;
  bool isBind;
  // The entry's port: a working one, a dead one, or none.
  enum class Port { Working, Dead, None } port;
  bool online;
  qint64 age;
  bool returned;
};

TEST_F(TodayListWithEngine, AnIpIsReturnedOnlyWhenItsLineIsDead) {
  using From = HomePageController::ReturnIpFrom;
  using Port = ReturnCase::Port;
  const ReturnCase cases[] = {
      {"bound and working", From::TodayList, true, Port::Working, false, 60, false},
      {"bound and dead", From::TodayList, true, Port::Dead, false, 60, true},
      {"bound without a port", From::TodayList, true, Port::None, false, 60, false},
      {"unbound offline 1799 s", From::TodayList, false, Port::Dead, false, 1799, true},
      {"unbound offline 1800 s", From::TodayList, false, Port::None, false, 1800, false},
      {"unbound online", From::TodayList, false, Port::None, true, 60, false},
      {"invalid list, dead port", From::InvalidList, false, Port::Dead, false, 7200, true},
      {"invalid list, working port", From::InvalidList, false, Port::Working, false, 60, false},
      {"invalid list, no port, 1799 s", From::InvalidList, false, Port::None, false, 1799, true},
      {"invalid list, no port, 1800 s", From::InvalidList, false, Port::None, false, 1800, false},
  };
  const QString working = bindLine(0);
  const QString dead = QString::number(test::freeTcpPort());
  const qint64 now = SystemClock().unixSeconds();
  services_.clock.pinned = now;
  int serial = 0;
  for (const ReturnCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The provider lists the line, offline, so a return it is asked for goes through.
    standin::TodayEntry line;
    line.ip = "10.20.0." + std::to_string(++serial);
    line.serial = "SN-RETURN-" + std::to_string(serial);
    line.sn = line.serial;
    line.bindTime = now - c.age;
    line.online = false;
    provider_.standin().account().lists.addToday(kUser, line);
    provider_.standin().controls().setIpBalance(41);

    TodayListModel entry;
    entry.ip = QString::fromStdString(line.ip);
    entry.sn = QString::fromStdString(line.serial);
    entry.bind_time = QString::number(now - c.age);
    entry.status = c.online ? QStringLiteral("Online") : QStringLiteral("Offline");
    entry.isBind = c.isBind;
    if (c.port != Port::None) entry.BindPort = c.port == Port::Working ? working : dead;

    provider_.standin().requestLog().clear();
    const qsizetype dialogsBefore = effects_.dialogs.size();
    controller_->returnIp(entry, c.from);
    ASSERT_TRUE(waitUntil([&] { return effects_.dialogs.size() > dialogsBefore; }));
    EXPECT_EQ(effects_.dialogs.last(), DialogKind::ReturnIpResult);
    EXPECT_EQ(controller_->returnIpSucceeded.value(), c.returned);
    EXPECT_EQ(controller_->returnIpBalanceText.value(), c.returned ? "41 -> 42" : "");
    // The result shows after the provider's answer, so any request is logged by now.
    bool asked = false;
    for (const auto& logged : provider_.standin().requestLog().entries()) {
      asked = asked || logged.value("path", "") == "/api/return_ip";
    }
    EXPECT_EQ(asked, c.returned) << "the provider is asked only for a dead line";
    effects_.closeTopDialog();
  }
}

}  // namespace
}  // namespace kiv::ui
