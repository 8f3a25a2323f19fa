// The today list's actions against the real engine and the stand-in: the
// port check through a bound and a free port, a binding that lands while
// the today list is being fetched, and the rules of an IP return with the
// result each one gives.
#include <QTcpServer>

#include <QTcpSocket>
#include <algorithm>

#include "common/instance_registry.h"
#include "initial_binding.h"
#include "lang/tr.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/today_list_part.h"
#include "support/qstring_printer.h"
#include "support/sign_in.h"
#include "support/signed_in_engine_fixture.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

QString boundIpOf(const QList<PortForwardModel>& rows, const QString& port) {
  for (const auto& row : rows) {
    if (row.port == port) return row.bindIP.value_or(QString());
  }
  return {};
}

class TodayListWithEngine : public SignedInEngineTest {
 protected:
  // The check's result for an entry, once it is in.
  QString checked(const TodayListModel& entry) {
    controller_->today->detectPortWithAutoRebind(entry);
    EXPECT_TRUE(waitUntil([&] { return !controller_->today->isDetecting().value(); }));
    return controller_->today->detectResultText().value();
  }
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
  controller_->today->detectPortWithAutoRebind(empty);
  EXPECT_FALSE(controller_->today->isDetecting().value());
  EXPECT_EQ(controller_->today->detectResultText().value(), trKey("Detection failed"));
}

TEST_F(TodayListWithEngine, ABindingThatLandsWhileTheListIsFetchedSurvivesTheMerge) {
  // The provider is slow to answer, so the binding lands while the fetch is out.
  provider_.standin().account().faults.setDelay("/v2/get_today_info", 3s);
  bool merged = false;
  controller_->today->MgetTodayListRequest(0, false,
                                           [&](const QList<TodayListModel>&) { merged = true; });
  const LineModel line = controller_->lines->lineList().at(1);
  const QString port = bindLine(1);
  ASSERT_FALSE(merged) << "the binding landed before the answer";
  ASSERT_TRUE(waitUntil([&] { return merged; }));

  EXPECT_EQ(boundIpOf(controller_->portBindings->portForwardList().value(), port), line.ip);
  EXPECT_EQ(boundIpOf(services_.storage().getPortForwardList(), port), line.ip);
  bool listed = false;
  for (const TodayListModel& entry : controller_->today->todayList().value()) {
    if (entry.ip == line.ip) listed = entry.isBind == true && entry.BindPort == port;
  }
  EXPECT_TRUE(listed) << "the merge shows the line bound to its port";
  EXPECT_EQ(curlThrough(port, target()), std::optional<std::string>(kTargetBody));
}

// What one today answer says of a freshly bound line, and whether the line's
// port stays bound after the merge. A paid binding is freed only on
// evidence that its line is over: listed offline or no longer usable by an
// answer asked for after the binding and read in full, or bound longer ago
// than the effective time. A line the answer merely lacks keeps its port.
struct MergeCase {
  const char* name;
  enum class Says { Nothing, Usable, Offline, Expired } says;
  // One more entry of the answer can't be read.
  bool partial = false;
  // The answer was asked for before the binding (and arrives after it).
  bool askedBefore = false;
  // The merge runs once the row has been bound for longer than the
  // effective time.
  bool rowIsOld = false;
  bool kept = true;
};

TEST_F(TodayListWithEngine, AMergeFreesAPaidPortOnlyOnEvidenceThatItsLineIsOver) {
  using Says = MergeCase::Says;
  const MergeCase cases[] = {
      {"listed usable", Says::Usable},
      {"missing from the answer", Says::Nothing},
      {"listed offline", Says::Offline, false, false, false, false},
      {"listed as extracted over a day ago", Says::Expired, false, false, false, false},
      {"listed offline in an answer with an unreadable entry", Says::Offline, true},
      {"listed offline in an answer asked for before the binding", Says::Offline, false, true},
      {"missing, the row bound longer ago than the effective time", Says::Nothing, false, false,
       true, false},
  };
  ASSERT_GE(controller_->lines->lineList().size(), qsizetype(std::size(cases)));
  int row = 0;
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LineModel line = controller_->lines->lineList().at(row++);
    const qint64 now = SystemClock().unixSeconds();
    // The answer, made now: the line as the case says, after any other entry.
    Json entry{{"sn", line.sn.toStdString()},
               {"server", "gw-1"},
               {"ip", line.ip.toStdString()},
               {"country", "US"},
               {"state", "TX"},
               {"city", "dallas"},
               {"postal", "75001"},
               {"status", "Online"},
               {"bind_time", std::to_string(now)}};
    Json list = Json::array();
    if (c.partial) list.push_back({{"ip", 7}});
    if (c.says == Says::Offline) entry["status"] = "Offline";
    if (c.says == Says::Expired) entry["bind_time"] = std::to_string(now - 2 * 86400);
    if (c.says != Says::Nothing) list.push_back(entry);
    auto& faults = provider_.standin().account().faults;
    faults.set("/v2/get_today_info",
               standin::HttpReply::json({{"code", 0}, {"msg", "success"}, {"data", list}}));

    bool merged = false;
    const auto merge = [&] {
      controller_->today->MgetTodayListRequest(
          0, false, [&](const QList<TodayListModel>&) { merged = true; });
    };
    QString port;
    if (c.askedBefore) {
      faults.setDelay("/v2/get_today_info", 5s);
      merge();
      port = bindLine(row - 1);
      ASSERT_FALSE(merged) << "the binding landed before the answer";
      faults.setDelay("/v2/get_today_info", 0s);
    } else {
      port = bindLine(row - 1);
      // The answer is asked for a moment after the binding (a binding in the
      // same second as the request counts as made after it).
      services_.clock.pinned = c.rowIsOld ? now + 86400 + 60 : now + 2;
      merge();
    }
    ASSERT_TRUE(waitUntil([&] { return merged; }));

    if (c.kept) {
      EXPECT_EQ(boundIpOf(controller_->portBindings->portForwardList().value(), port), line.ip);
      EXPECT_EQ(boundIpOf(services_.storage().getPortForwardList(), port), line.ip);
      EXPECT_EQ(curlThrough(port, target()), std::optional<std::string>(kTargetBody))
          << "the engine still serves the line";
    } else {
      EXPECT_EQ(boundIpOf(controller_->portBindings->portForwardList().value(), port), "");
      EXPECT_TRUE(waitUntil([&] { return !curlThrough(port, target()).has_value(); }))
          << "the engine let the port go";
    }
    // A paid port is never freed without a word (the toast names every
    // port the merge freed).
    const QString told =
        trKey("Ports freed because their lines went offline or expired: %1").arg(QString());
    EXPECT_EQ(std::any_of(effects_.toasts.begin(), effects_.toasts.end(),
                          [&](const QString& toast) {
                            return toast.startsWith(told) &&
                                   toast.mid(told.size()).split(", ").contains(port);
                          }),
              !c.kept);
    effects_.toasts.clear();
    services_.clock.pinned.reset();
    faults.clear("/v2/get_today_info");
  }
}

// One return of an IP: the entry as the list holds it, and how it ends.
struct ReturnCase {
  const char* name;
  TodayListPart::ReturnIpFrom from;
  bool isBind;
  // The entry's port: a working one, a dead one, or none.
  enum class Port { Working, Dead, None } port;
  bool online;
  qint64 age;
  bool returned;
};

TEST_F(TodayListWithEngine, AnIpIsReturnedOnlyWhenItsLineIsDead) {
  using From = TodayListPart::ReturnIpFrom;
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
    provider_.standin().account().lists.addToday(test::kTestUser, line);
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
    controller_->today->returnIp(entry, c.from);
    ASSERT_TRUE(waitUntil([&] { return effects_.dialogs.size() > dialogsBefore; }));
    EXPECT_EQ(effects_.dialogs.last(), DialogKind::ReturnIpResult);
    ASSERT_FALSE(effects_.returnIpResults.isEmpty());
    EXPECT_EQ(effects_.returnIpResults.last().succeeded, c.returned);
    EXPECT_EQ(effects_.returnIpResults.last().balanceText, c.returned ? "41 -> 42" : "");
    // The result shows after the provider's answer, so any request is logged by now.
    bool asked = false;
    for (const auto& logged : provider_.standin().requestLog().entries()) {
      asked = asked || logged.value("path", "") == "/api/return_ip";
    }
    EXPECT_EQ(asked, c.returned) << "the provider is asked only for a dead line";
    effects_.closeTopDialog();
  }
}

// Two returns in a row: the first check's end leaves the second's
// "Detecting" overlay up, and each answer opens a result dialog of its own
// with its own outcome.
TEST_F(TodayListWithEngine, EveryIpReturnGetsItsOwnResult) {
  const QString working = bindLine(0);
  // The second entry's port accepts the engine's check and holds it until
  // the test lets go: then the check fails and the line is refunded.
  QTcpServer holding;
  ASSERT_TRUE(holding.listen(QHostAddress::LocalHost));
  QList<QTcpSocket*> held;
  QObject::connect(&holding, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = holding.nextPendingConnection()) held.append(socket);
  });
  const qint64 now = SystemClock().unixSeconds();
  standin::TodayEntry line;
  line.ip = "10.21.0.1";
  line.serial = "SN-HELD-1";
  line.sn = line.serial;
  line.bindTime = now - 60;
  line.online = false;
  provider_.standin().account().lists.addToday(test::kTestUser, line);
  provider_.standin().controls().setIpBalance(41);

  TodayListModel dead;
  dead.ip = QString::fromStdString(line.ip);
  dead.sn = QString::fromStdString(line.serial);
  dead.bind_time = QString::number(now - 60);
  dead.status = QStringLiteral("Offline");
  dead.isBind = true;
  dead.BindPort = QString::number(holding.serverPort());
  TodayListModel alive = dead;
  alive.ip = controller_->lines->lineList().at(0).ip;
  alive.status = QStringLiteral("Online");
  alive.BindPort = working;

  controller_->today->returnIp(dead, TodayListPart::ReturnIpFrom::TodayList);
  ASSERT_TRUE(waitUntil([&] { return !held.isEmpty(); })) << "the engine checks the held port";
  controller_->today->returnIp(alive, TodayListPart::ReturnIpFrom::TodayList);
  ASSERT_TRUE(waitUntil([&] { return effects_.returnIpResults.size() == 1; }));
  EXPECT_FALSE(effects_.returnIpResults[0].succeeded) << "a working line is not refunded";
  const auto lastOverlay = [&] {
    for (auto it = effects_.events.crbegin(); it != effects_.events.crend(); ++it) {
      if (*it == "loading" || *it == "dismiss") return *it;
    }
    return QString();
  };
  EXPECT_EQ(lastOverlay(), "loading") << "the held check still shows its overlay";
  EXPECT_EQ(effects_.loadingTexts.last(), trKey("Detecting, please wait..."));

  for (QTcpSocket* socket : held) socket->abort();
  ASSERT_TRUE(waitUntil([&] { return effects_.returnIpResults.size() == 2; }));
  EXPECT_TRUE(effects_.returnIpResults[1].succeeded);
  EXPECT_EQ(effects_.returnIpResults[1].balanceText, "41 -> 42");
  EXPECT_EQ(effects_.openDialogs().count(DialogKind::ReturnIpResult), 2)
      << "both dialogs stand, the first one's outcome unchanged";
  EXPECT_FALSE(effects_.returnIpResults[0].succeeded);
  EXPECT_EQ(lastOverlay(), "dismiss");
}

}  // namespace
}  // namespace kiv::ui
