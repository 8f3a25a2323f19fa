// The auto-proxy loop end to end, in the real root page against the real
// engine and the stand-in: the form filled and started through its widgets,
// each cycle's lines shown at the ports the engine bound them to (checked
// against the engine's own table), curl through those ports to the target,
// a fresh line on every port at the next cycle, a city's single extraction,
// a stop while the reports arrive, an engine that hangs, and an extraction
// that the engine gives up on.
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <map>

#include "app/my_app.h"
#include "common/shared_state.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/auto_proxy_part.h"
#include "pages/home/controller/auto_proxy_runner.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/navigation_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/view/home_page.h"
#include "support/debug_capture.h"
#include "support/linked_root_fixture.h"
#include "support/qstring_printer.h"
#include "utils/local_storage.h"
#include "utils/socket_udp_utils.h"
#include "widget/overlay_widget.h"

namespace kiv::ui {
namespace {

using test::waitUntil;
using Bindings = std::map<int, QString>;  // port to address

class AutoProxyLoop : public LinkedRootTest {
 protected:
  void SetUp() override {
    LinkedRootTest::SetUp();
    Delays& delays = root_->services().delays;
    delays.autoProxyMinuteMs = 1500;
    delays.balanceRefreshMs = 100;
    delays.rebindAfterStartMs = 100;
    startSignedIn();
    // The start binds the stored rows again; a run started meanwhile would
    // see its rows bound back to what they were.
    ASSERT_TRUE(waitUntil([&] { return !log_.startingWith("[AutoRebind] candidates").isEmpty(); }));
    c_->navigation->ispProxyTopNavigationClick(4, false);
  }

  template <class Widget>
  Widget* find(const char* name) const {
    auto* widget = root_->findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    EXPECT_TRUE(widget && widget->isVisible()) << name;
    return widget;
  }

  // Replaces a field's text as a user does: select all, type.
  void type(const char* field, const QString& text) {
    auto* input = find<QLineEdit>(field);
    input->setFocus();
    QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(input, text);
  }

  void startThroughTheForm(int begin, int count) {
    type("AutoBeginPortField", QString::number(begin));
    type("AutoPortNumField", QString::number(count));
    type("AutoSwitchTimeField", "1");
    QTest::mouseClick(find<QPushButton>("AutoProxyStartButton"), Qt::LeftButton);
  }

  int cyclesShown() const {
    return static_cast<int>(log_.startingWith("[AutoProxy][fetchData][persist]").size());
  }

  // The engine's own table of bound ports.
  Bindings engineBindings() {
    const auto answer = curl({"-X", "POST", engineBase().toStdString() + "/api/get_proxy_port"});
    EXPECT_TRUE(answer.has_value());
    const Json envelope = Json::parse(answer.value_or(""), nullptr, false);
    Bindings bound;
    if (!envelope.is_object() || !envelope["data"].is_array()) return bound;
    for (const Json& session : envelope["data"]) {
      bound[session["port"].get<int>()] =
          QString::fromStdString(session["client_ip"].get<std::string>());
    }
    return bound;
  }

  Bindings rowsOf(int begin, int count) const {
    Bindings shown;
    for (const PortForwardModel& row : c_->portBindings->portForwardList().value()) {
      const int port = row.port.toInt();
      if (port >= begin && port < begin + count) shown[port] = row.bindIP.value_or(QString());
    }
    return shown;
  }

  // Every port of the range shows the address the engine bound to it.
  void expectRowsMatchTheEngine(int begin, int count, Bindings* shown) {
    *shown = rowsOf(begin, count);
    const Bindings bound = engineBindings();
    ASSERT_EQ(static_cast<int>(shown->size()), count);
    for (const auto& [port, ip] : *shown) {
      ASSERT_TRUE(bound.count(port)) << "the engine bound nothing to " << port;
      EXPECT_EQ(ip, bound.at(port)) << "port " << port;
    }
  }

  int lineRequests() {
    int count = 0;
    for (const auto& entry : provider_.standin().requestLog().entries()) {
      if (entry.value("path", "") == "/v2/get_line_list") ++count;
    }
    return count;
  }

  bool running() const { return c_->autoProxy->isAutoProxyRunning().value(); }
  const AutoProxyRunner& runner() const { return c_->autoProxy->autoProxyRunner(); }
  LocalStorage& storage() { return root_->services().storage; }

  test::DebugCapture log_;
};

TEST_F(AutoProxyLoop, EveryPortShowsTheLineTheEngineBoundThereCycleAfterCycle) {
  const int begin = test::freeTcpPortRange(45);
  startThroughTheForm(begin, 45);
  // 45 lines come in two reports with a pause between them.
  // A busy machine may run the next tick at once, so wait for a cycle and
  // for the gap after it rather than for one exact count.
  ASSERT_TRUE(waitUntil(
      [&] { return cyclesShown() >= 1 && runner().isTimerArmed() && !runner().isCycleUnderWay(); },
      30000));
  const int firstCycles = cyclesShown();
  EXPECT_EQ(find<QPushButton>("AutoProxyStartButton")->text(), "Stop Auto Proxy");
  EXPECT_EQ(runner().timerPeriodMs(), 1500);

  Bindings first;
  expectRowsMatchTheEngine(begin, 45, &first);
  for (const int port : {begin, begin + 22, begin + 44}) {
    EXPECT_EQ(curl({"--socks5-hostname", "127.0.0.1:" + std::to_string(port), target()}),
              std::optional<std::string>(kTargetBody))
        << port;
  }
  int mirrored = 0;
  for (const TodayListModel& e : storage().getAPITodayList().value_or(QList<TodayListModel>())) {
    if (e.type == kPortFromToday && e.isBind == true && e.BindPort == QString::number(*e.port)) {
      ++mirrored;
    }
  }
  EXPECT_EQ(mirrored, 45);

  // The next cycle binds a fresh line to every port.
  ASSERT_TRUE(
      waitUntil([&] { return cyclesShown() > firstCycles && !runner().isCycleUnderWay(); }, 30000));
  Bindings second;
  expectRowsMatchTheEngine(begin, 45, &second);
  for (const auto& [port, ip] : second) EXPECT_NE(ip, first[port]) << port;
  EXPECT_EQ(curl({"-x", "http://127.0.0.1:" + std::to_string(begin + 1), target()}),
            std::optional<std::string>(kTargetBody));
}

TEST_F(AutoProxyLoop, AStartWithACityShowsTheLinesOfItsOnlyExtraction) {
  HomeSearchViewModel& s = *c_->homeSearchViewModel;
  ASSERT_TRUE(waitUntil([&] { return !s.autoPicker.cityModels.value().isEmpty(); }));
  int dallas = -1;
  for (int i = 0; i < s.autoPicker.cityModels.size(); ++i) {
    if (s.autoPicker.cityModels.at(i).code == "dallas") dallas = i;
  }
  c_->autoProxy->pickAutoLocation(LocationLevel::City, dallas);
  const int begin = test::freeTcpPortRange(3);
  provider_.standin().requestLog().clear();
  startThroughTheForm(begin, 3);
  ASSERT_TRUE(waitUntil([&] { return cyclesShown() == 1 && runner().isTimerArmed(); }, 30000));
  EXPECT_EQ(lineRequests(), 1) << "the first request's lines are the first cycle's";

  Bindings shown;
  expectRowsMatchTheEngine(begin, 3, &shown);
  for (const PortForwardModel& row : c_->portBindings->portForwardList().value()) {
    if (row.port.toInt() >= begin && row.port.toInt() < begin + 3) {
      EXPECT_EQ(row.city, "dallas");
    }
  }
}

TEST_F(AutoProxyLoop, AStopWhileTheReportsArriveLeavesTheRowsToTheReports) {
  root_->services().delays.autoProxyReportWaitMs = 5000;
  const qint64 before = root_->services().udp.storedLineCount();
  const auto reported = [&] { return root_->services().udp.storedLineCount() - before; };
  const int begin = test::freeTcpPortRange(45);
  // The engine reports 30 lines, then the rest. Stop as the first report is
  // stored: a busy machine may read both reports in one wake-up.
  bool stoppedAt30 = false;
  QObject::connect(&root_->services().udp, &SocketUDPUtils::linesWithPortsReported, c_, [&] {
    if (stoppedAt30 || reported() < 30) return;
    stoppedAt30 = true;
    EXPECT_LT(reported(), 45) << "the second report came before the stop";
    EXPECT_TRUE(runner().isCycleUnderWay());
    QTest::mouseClick(find<QPushButton>("AutoProxyStartButton"), Qt::LeftButton);
  });
  startThroughTheForm(begin, 45);
  ASSERT_TRUE(waitUntil([&] { return stoppedAt30; }, 30000));
  EXPECT_FALSE(running());
  EXPECT_FALSE(runner().isCycleUnderWay());
  EXPECT_FALSE(root_->services().shared.autoProxyAuthLock.has_value());

  ASSERT_TRUE(waitUntil([&] { return reported() == 45; }, 30000));
  QTest::qWait(500);  // beyond the cycle's next look at the reports
  EXPECT_EQ(cyclesShown(), 0);
  for (const TodayListModel& e : storage().getAPITodayList().value_or(QList<TodayListModel>())) {
    EXPECT_NE(e.type, kPortFromToday) << e.ip.toStdString() << " was taken over by the loop";
  }
  // The reports alone put every line at its own port.
  Bindings shown;
  expectRowsMatchTheEngine(begin, 45, &shown);
  EXPECT_FALSE(runner().isTimerArmed());
}

TEST_F(AutoProxyLoop, AHungEngineSkipsTicksInsteadOfPilingUpRequests) {
  root_->services().delays.autoProxyMinuteMs = 200;
  const int begin = test::freeTcpPortRange(2);
  startThroughTheForm(begin, 2);
  ASSERT_TRUE(waitUntil([&] { return cyclesShown() == 1 && runner().isTimerArmed(); }, 30000));

  // The provider stops answering, and with it the engine.
  auto settings = provider_.standin().controls().lineListSettings();
  settings.delayMs = 6000;
  provider_.standin().controls().setLineListSettings(settings);
  const auto cycles = [&] { return log_.startingWith("[AutoProxy][fetchData][begin]").size(); };
  const auto skipped = [&] {
    return log_.startingWith("[AutoProxy][fetchData][skip] a cycle is under way").size();
  };
  const auto cyclesBefore = cycles();
  ASSERT_TRUE(waitUntil([&] { return skipped() >= 4; }, 30000));
  EXPECT_EQ(cycles(), cyclesBefore + 1) << "one request waits; the ticks meanwhile ask nothing";
  EXPECT_TRUE(running());
  EXPECT_TRUE(runner().isCycleUnderWay());
}

// Lines the extraction link bound, then a sign-out and a sign-in: the
// sign-out took the account's ports with it, in the engine and in its stored
// lists, so neither the today list nor the next Auto Proxy run shows a port
// that nothing serves.
TEST_F(AutoProxyLoop, AfterASignOutNoListShowsThePortsItFreed) {
  const int extracted = test::freeTcpPortRange(2);
  const auto answer = curl({QStringLiteral("http://127.0.0.1:%1/api/batch_get_ip?num=2&port=%2")
                                .arg(ports_.apiPort)
                                .arg(extracted)
                                .toStdString()});
  ASSERT_TRUE(answer.has_value());
  ASSERT_TRUE(waitUntil([&] { return rowsOf(extracted, 2).size() == 2; }));
  ASSERT_TRUE(waitUntil([&] {
    const Bindings rows = rowsOf(extracted, 2);
    return std::all_of(rows.begin(), rows.end(),
                       [](const auto& row) { return !row.second.isEmpty(); });
  })) << "the reported lines take their rows";

  c_->logout();
  ASSERT_TRUE(waitUntil([&] { return !engineAnswers(); }, 30000));
  c_->dialogFields.loginEmailController.setText(test::kTestUser);
  c_->dialogFields.loginPasswordController.setText(test::kTestPassword);
  c_->account->login();
  ASSERT_TRUE(waitUntil([&] { return engineServes(root_->services()); }, 30000));
  c_->ispProxyBottomViewModel->refreshTodayList(false);
  for (const TodayListModel& entry :
       storage().getAPITodayList().value_or(QList<TodayListModel>())) {
    SCOPED_TRACE(entry.ip.toStdString());
    EXPECT_FALSE(entry.isBind.value_or(false));
    EXPECT_EQ(entry.port.value_or(0), 0);
    EXPECT_TRUE(entry.BindPort.value_or(QString()).isEmpty());
  }

  const int begin = test::freeTcpPortRange(2);
  startThroughTheForm(begin, 2);
  ASSERT_TRUE(waitUntil([&] { return cyclesShown() >= 1; }, 30000));
  const Bindings bound = engineBindings();
  for (const PortForwardModel& row : c_->portBindings->portForwardList().value()) {
    if (!row.isUsed()) continue;
    const int port = row.port.toInt();
    ASSERT_TRUE(bound.count(port)) << "row " << port << " shows a line nothing serves";
    EXPECT_EQ(row.bindIP.value_or(QString()), bound.at(port));
  }
}

// The provider answers after the engine's extraction has given up: the run
// stops and says what failed, in the engine's words, not that no IP matched.
TEST_F(AutoProxyLoop, AnExtractionThatTimesOutStopsTheRunAndSaysWhatFailed) {
  auto settings = provider_.standin().controls().lineListSettings();
  settings.delayMs = 6000;  // beyond the engine's 5 s for the provider
  provider_.standin().controls().setLineListSettings(settings);
  startThroughTheForm(test::freeTcpPortRange(2), 2);
  ASSERT_TRUE(waitUntil(
      [&] { return root_->overlay()->text().contains("context deadline exceeded"); }, 30000))
      << root_->overlay()->text().toStdString();
  EXPECT_FALSE(running());
  EXPECT_FALSE(runner().isTimerArmed());
  EXPECT_FALSE(root_->services().shared.autoProxyAuthLock.has_value());
  EXPECT_EQ(log_.startingWith("[AutoProxy][fetchData][failed] Post ").size(), 1);
  EXPECT_EQ(find<QPushButton>("AutoProxyStartButton")->text(), "Start Auto Proxy");
}

}  // namespace
}  // namespace kiv::ui
