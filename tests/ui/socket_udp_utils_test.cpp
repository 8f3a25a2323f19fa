// The UDP report listener with real datagrams on loopback: reported lines
// stored in the API history, the API today list and the port table; reports
// that change nothing; back-to-back datagrams; binding once.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <optional>

#include "common/shared_state.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/stored_today_lists.h"
#include "support/debug_capture.h"
#include "support/ports.h"
#include "support/qstring_printer.h"
#include "support/test_services.h"
#include "utils/event_bus.h"
#include "utils/key_value_store.h"
#include "utils/local_storage.h"
#include "utils/socket_udp_utils.h"

namespace kiv::ui {
namespace {

// Sends hand-made reports from one loopback socket to the listener and reads the outcome back from
// storage, from signals and from captured debug lines. The fixture joins the listener's two line
// signals to the stored today lists and to the port table, so a single datagram runs through the
// same chain of stores in the tests that use the fixture. Handling is asynchronous: a test sends,
// waits until the history event has been counted and saving is over, and then compares. The clock
// is pinned to this value, which makes the expected bind times exact.
constexpr qint64 kReportNow = 1'750'000'000;

// Leaving port as nullopt omits the key altogether, which is a different input from port 0;
// LineWithoutPortIsStoredButBindsNoRow sends both.
Json reportedLine(const std::string& ip, std::optional<int> port, const std::string& isp = "Cox",
                  const std::string& op = "") {
  // Each line has a serial of its own, as the provider's lines do.
  Json line = {{"ip", ip},         {"country", "US"},      {"city", "Dallas"},  {"isp", isp},
               {"sn", "SN-" + ip}, {"server", "ENC-V"},    {"postal", "75001"}, {"continent", "NA"},
               {"state", "TX"},    {"server_region", "na"}};
  // Inserted here on purpose of order: DebugLinesOfAReport expects port between server_region and
  // check_type in the logged key list.
  if (port) line["port"] = *port;
  line["check_type"] = 0;
  line["bind_time"] = 1;  // the engine's time; the listener uses the arrival time
  line["is_online"] = true;
  line["is_usable"] = true;
  line["operator"] = op;
  line["pool_tag"] = "0";
  return line;
}

// Wraps the lines in the envelope that the listener parses. Code 0 goes with a list of lines; the
// notices with codes 50 and 100 carry a string as data and are written as raw literals in the
// tests.
std::string report(int code, const Json& lines) {
  return Json{{"code", code}, {"msg", "success"}, {"data", lines}}.dump();
}

// Keeps the stored order, so one comparison of the result checks count, membership and order
// together.
QStringList todayIps(const QList<TodayListModel>& list) {
  QStringList ips;
  for (const auto& entry : list) ips.append(entry.ip);
  return ips;
}

class UdpReports : public ::testing::Test {
 protected:
  void SetUp() override {
    services_.clock.pinned = kReportNow;
    LoginModel login;
    login.session_id = "t";
    LoginInfoModel info;
    info.username = "alice";
    login.info = info;
    storage().saveLoginModel(login);
    storage().saveBeginPort("50000");
    storage().savePortNum("10");

    // The stored lists take the reported lines and the port table their
    // ports, as in the window.
    QObject::connect(
        &listener(), &SocketUDPUtils::linesReported, &context_,
        [this](const QList<TodayListModel>& lines) { storedToday_.addReportedLines(lines); });
    QObject::connect(&listener(), &SocketUDPUtils::linesWithPortsReported, &ports_,
                     &PortBindings::bindReportedLines);
    services_.services().events.subscribe<ApiHistoryListEvent>(
        &context_, [this](const ApiHistoryListEvent&) { ++events_; });
    // The sender stands for the engine's report socket.
    ASSERT_TRUE(sender_.bind(QHostAddress::LocalHost, 0));
    // The sender was bound to port 0, so its real port is known only after that bind, and this
    // call has to follow it. Reports from another source port are ignored from here on.
    listener().acceptReportsFrom(sender_.localPort());
    listener().waitUDPMsg();
    ASSERT_TRUE(listener().isListening());
  }

  SocketUDPUtils& listener() { return services_.services().udp; }
  LocalStorage& storage() { return services_.storage(); }

  // Reads the listener's port at the time of the call, so a listener that was closed and bound
  // again is still reached, whatever port it has now.
  void send(const std::string& datagram) {
    sender_.writeDatagram(QByteArray::fromStdString(datagram), QHostAddress::LocalHost,
                          static_cast<quint16>(listener().port()));
  }

  // Waits until this many events arrived (and the stores before them ran).
  bool waitForEvents(int count) {
    // Runs the event loop while waiting, without which the listener would never read its socket.
    // Both conditions count: before a datagram is read the listener is not saving either, and an
    // event alone does not show that saving has ended. Since more events than asked for also pass,
    // tests that need an exact number check events_ afterwards.
    return QTest::qWaitFor([&] { return events_ >= count && !listener().isSavingUdpItems(); },
                           15000);
  }

  // A history that was never stored reads as an empty list, so tests can compare sizes and
  // contents without a separate check.
  QList<TodayListModel> history() {
    return storage().getApiHistoryList().value_or(QList<TodayListModel>());
  }
  QList<TodayListModel> apiToday() {
    return storage().getAPITodayList().value_or(QList<TodayListModel>());
  }

  // Declared first because storedToday_ and ports_ are built from it, and ports_ also takes
  // storedToday_ and localAddress_. Destruction runs the other way round, so the services outlive
  // what refers to them; keep this order.
  test::TestServices services_;
  StoredTodayLists storedToday_{services_.storage()};
  const QProperty<QString> localAddress_{QStringLiteral("127.0.0.1")};
  PortBindings ports_{services_.services(), storedToday_, localAddress_, nullptr};
  // The receiver for the lambda connections: when it is destroyed, Qt drops them, so no lambda
  // runs on a fixture that is going away.
  QObject context_;
  QUdpSocket sender_;
  // Counts history events, one for a report that stored something, however many lines it held:
  // three lines in one datagram raise it by 1.
  int events_ = 0;
};

TEST_F(UdpReports, ThreeReportedLinesAreStoredEverywhere) {
  QSignalSpy rowsChanged(&listener(), &SocketUDPUtils::linesWithPortsReported);
  send(report(0, Json::array({reportedLine("1.0.0.1", 50001), reportedLine("1.0.0.2", 50002),
                              reportedLine("1.0.0.3", 50003)})));
  ASSERT_TRUE(waitForEvents(1));

  // Added one by one at the front: the last reported comes first.
  EXPECT_EQ(todayIps(history()), (QStringList{"1.0.0.3", "1.0.0.2", "1.0.0.1"}));
  const auto today = apiToday();
  EXPECT_EQ(todayIps(today), (QStringList{"1.0.0.3", "1.0.0.2", "1.0.0.1"}));
  for (const auto& entry : today) {
    // The reported line has is_online but no status, so this text is made while the today entry is
    // built.
    EXPECT_EQ(entry.status, "Online");
    EXPECT_EQ(entry.usable, true);
    EXPECT_EQ(entry.isBind, true);
    EXPECT_EQ(entry.isIPBind, true);
    EXPECT_EQ(entry.bind_time, QString::number(kReportNow)) << "the arrival time, not the engine's";
    EXPECT_EQ(entry.BindPort, QString::number(*entry.port));
    // The line carries no ping, so the entry gets one in the range 30 to 98. A missing ping is
    // read as 0 here and fails the lower bound instead of slipping through.
    const int ping = entry.ping.value_or("0").toInt();
    EXPECT_GE(ping, 30);
    EXPECT_LE(ping, 98);
  }
  for (const auto& entry : history()) EXPECT_EQ(entry.bind_time, QString::number(kReportNow));

  QStringList boundPorts;
  for (const auto& row : storage().getPortForwardList()) {
    // The table also holds rows for ports without a line, which have nothing to compare.
    if (!row.isUsed()) continue;
    boundPorts.append(row.port);
    EXPECT_EQ(row.type, kPortFromToday);
    // Stops the test here if the row has no line, because the next check dereferences it.
    ASSERT_TRUE(row.todayListModel.has_value());
    EXPECT_EQ(row.todayListModel->ip, *row.bindIP);
    EXPECT_EQ(row.city, "Dallas");
    EXPECT_EQ(row.Country, "US");
  }
  // The rows follow 50001, 50002, 50003, the reverse of the two lists, where the last reported
  // line stands first.
  EXPECT_EQ(boundPorts, (QStringList{"50001", "50002", "50003"}));
  EXPECT_EQ(rowsChanged.count(), 1) << "the port table hears of the lines once per report";
  EXPECT_EQ(events_, 1);
}

Json linesFrom(const std::string& prefix, int count, int firstPort) {
  Json lines = Json::array();
  for (int i = 0; i < count; ++i) {
    lines.push_back(reportedLine(prefix + std::to_string(i), firstPort + i));
  }
  return lines;
}

TEST_F(UdpReports, OnlyTheEnginesReportsAreReadAndEachIsStoredInOneWriteAList) {
  QSignalSpy freed(&listener(), &SocketUDPUtils::enginePortsFreed);
  // Brings the writes of SetUp to disk first, so that they do not count towards the differences
  // measured below.
  services_.store().flush();
  const qint64 writesBefore = services_.store().writeCount();
  const qint64 diskWritesBefore = services_.store().diskWriteCount();

  // Another program on this machine sends a report of its own and a notice.
  QUdpSocket forger;
  // Same address as the engine's sender but another port, so the source port is what tells the two
  // apart.
  ASSERT_TRUE(forger.bind(QHostAddress::LocalHost, 0));
  // One datagram would add an address and a port row, the other would raise enginePortsFreed; the
  // checks below look for both effects. They are sent ahead of the engine's report, so they have
  // had their turn when its event arrives.
  for (const std::string& forged :
       {report(0, Json::array({reportedLine("203.0.0.0", 45555, "evil")})),
        std::string(R"({"code":100,"msg":"success","data":"free all port"})")}) {
    forger.writeDatagram(QByteArray::fromStdString(forged), QHostAddress::LocalHost,
                         quint16(listener().port()));
  }
  // Then the engine reports thirty lines.
  send(report(0, linesFrom("10.0.0.", 30, 50000)));
  ASSERT_TRUE(waitForEvents(1));

  EXPECT_EQ(events_, 1) << "only the engine's report was read";
  EXPECT_EQ(freed.count(), 0);
  EXPECT_FALSE(todayIps(history()).contains("203.0.0.0"));
  for (const auto& row : storage().getPortForwardList()) EXPECT_NE(row.port, "45555");
  EXPECT_EQ(history().size(), 30);
  EXPECT_EQ(services_.store().writeCount() - writesBefore, 3)
      << "the history, the API today list and the port table: one write each";
  // The disk write comes later than the writes to the store, so it has to be waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return services_.store().diskWriteCount() > diskWritesBefore; },
                              15000));
  // The three list writes are gathered into a single write to disk.
  EXPECT_EQ(services_.store().diskWriteCount() - diskWritesBefore, 1);
}

TEST_F(UdpReports, TheHistoryKeepsTheEffectiveTimeAndAtMostAThousand) {
  QList<TodayListModel> stored;
  for (int i = 0; i < 2000; ++i) {
    TodayListModel entry;
    // Dividing by 250 keeps the numbers within an address part and the addresses distinct: index
    // 1999 becomes 9.7.249.1.
    entry.ip = QStringLiteral("9.%1.%2.1").arg(i / 250).arg(i % 250);
    // Every tenth is a day old or more: past the effective time.
    entry.bind_time = QString::number(i % 10 == 0 ? kReportNow - 86400 - i : kReportNow - 60 - i);
    stored.append(entry);
  }
  storage().updateApiHistoryList(stored);

  send(report(0, linesFrom("11.0.0.", 30, 50000)));
  ASSERT_TRUE(waitForEvents(1));

  // Parses the stored text itself, so the checks see what was written and not what the getter
  // makes of it; the getter is compared at the end.
  const Json kept = Json::parse(
      storage().store().text(QString::fromLatin1(setting::kApiHistoryList.name))->toStdString());
  ASSERT_EQ(kept.size(), 1000u);
  // The lines are numbered 0 to 29 and added at the front one after the other, so number 29 leads
  // and number 0 ends up at index 29.
  EXPECT_EQ(kept.front()["ip"], "11.0.0.29") << "the newest first";
  EXPECT_EQ(kept[29]["ip"], "11.0.0.0");
  for (const Json& entry : kept) {
    const qint64 bound = std::stoll(entry["bind_time"].get<std::string>());
    // The bound is strict: an entry exactly 86400 seconds old, as index 0 above, must be gone.
    EXPECT_LT(kReportNow - bound, 86400) << entry.dump();
  }
  EXPECT_EQ(history().size(), 1000);
}

TEST_F(UdpReports, TrafficBillingMarksTheEntries) {
  // Has to be set before the report is sent, because the entry takes its isIPBind mark when it is
  // stored. The first test leaves the flag alone and expects true.
  services_.services().shared.ipBillingActive = false;
  send(report(0, Json::array({reportedLine("2.0.0.1", 50004)})));
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(apiToday().first().isIPBind, false);
}

// The engine's notices that it freed ports are passed on, never stored as
// reported lines.
TEST_F(UdpReports, FreeNoticesArePassedOn) {
  QList<QPair<QList<int>, bool>> notices;
  QObject::connect(&listener(), &SocketUDPUtils::enginePortsFreed, &context_,
                   [&](const QList<int>& ports, bool all) {
                     notices.append({ports, all});
                   });
  send(R"({"code":50,"msg":"success","data":"50001,50002"})");
  // None of the three parts is a port: a letter, an empty part, and 70000, which is above the
  // highest port 65535.
  send(R"({"code":50,"msg":"success","data":"x,,70000"})");
  send(R"({"code":100,"msg":"success","data":"free all port"})");
  // Datagrams are handled in the order sent, so a second notice that says "all" proves that the
  // middle one raised no signal.
  ASSERT_TRUE(QTest::qWaitFor([&] { return notices.size() == 2; }, 15000));
  EXPECT_EQ(notices[0].first, (QList<int>{50001, 50002}));
  EXPECT_FALSE(notices[0].second);
  EXPECT_TRUE(notices[1].second) << "no port in the second one: nothing passed on";
  EXPECT_TRUE(history().isEmpty());
  EXPECT_TRUE(apiToday().isEmpty());
}

TEST_F(UdpReports, ReportsThatChangeNothing) {
  // The cases range from bytes that do not parse (0xff occurs in no UTF-8 text) over values of the
  // wrong type to well-formed messages with no line to store.
  const struct {
    const char* name;
    std::string datagram;
  } quiet[] = {
      {"empty list", report(0, Json::array())},
      {"ports freed", R"({"code":50,"msg":"success","data":"50001"})"},
      {"all ports freed", R"({"code":100,"msg":"success","data":"free all port"})"},
      {"not JSON", "hello"},
      {"not UTF-8", "{\"code\":0,\"data\":[\"\xff\"]}"},
      {"data not a list", R"({"code":0,"msg":"x","data":{"ip":"9.9.9.3"}})"},
      {"code not a number", R"({"code":"0","data":[]})"},
  };
  for (const auto& q : quiet) send(q.datagram);
  // A last report that does change something: once it is in, every earlier
  // datagram of the same socket has been handled.
  send(report(0, Json::array({reportedLine("3.0.0.1", 50005)})));
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(todayIps(history()), QStringList{"3.0.0.1"});
  EXPECT_EQ(todayIps(apiToday()), QStringList{"3.0.0.1"});
  // The seven quiet datagrams raised no event; the one counted belongs to the last report.
  EXPECT_EQ(events_, 1);
}

TEST_F(UdpReports, TwoDatagramsBackToBackAreBothStoredWhole) {
  Json first = Json::array();
  Json second = Json::array();
  // Ports 51000 to 51029 here and 51100 to 51104 below, with different addresses, so nothing
  // overlaps and the totals must be 30 + 5 = 35.
  for (int i = 0; i < 30; ++i)
    first.push_back(reportedLine("4.0.0." + std::to_string(i), 51000 + i));
  for (int i = 0; i < 5; ++i)
    second.push_back(reportedLine("4.0.1." + std::to_string(i), 51100 + i));
  // No event loop runs between the two sends, so the second datagram is already waiting when the
  // listener starts on the first.
  send(report(0, first));
  send(report(0, second));
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(history().size(), 35);
  EXPECT_EQ(apiToday().size(), 35);
  // These ports lie far from the saved begin port 50000 with its 10 ports, yet the reported lines
  // must still get a row.
  int bound = 0;
  for (const auto& row : storage().getPortForwardList()) bound += row.isUsed() ? 1 : 0;
  EXPECT_EQ(bound, 35);
  EXPECT_FALSE(listener().isSavingUdpItems());
}

TEST_F(UdpReports, LineWithoutPortIsStoredButBindsNoRow) {
  test::DebugCapture capture;
  // A missing port and port 0 are treated alike: the line is stored, BindPort becomes an empty
  // text and not "0", and a skip is logged for each of the two.
  send(report(0, Json::array({reportedLine("5.0.0.1", std::nullopt), reportedLine("5.0.0.2", 0)})));
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(history().size(), 2);
  const auto today = apiToday();
  ASSERT_EQ(today.size(), 2);
  for (const auto& entry : today) EXPECT_EQ(entry.BindPort, "");
  for (const auto& row : storage().getPortForwardList())
    EXPECT_FALSE(row.isUsed()) << row.port.toStdString();
  EXPECT_EQ(capture.startingWith("[UDP][_addTodayListItems][port_forward_sync]"),
            (QStringList{"[UDP][_addTodayListItems][port_forward_sync] skip: empty port",
                         "[UDP][_addTodayListItems][port_forward_sync] skip: empty port"}));
}

TEST_F(UdpReports, EmptyIspIsFilledFromOperatorOrName) {
  // With isp and operator both empty, the name is the last source for the isp.
  Json named = reportedLine("6.0.0.3", 50003, "", "");
  named["name"] = "NamedNet";
  send(report(0, Json::array({reportedLine("6.0.0.1", 50001, "", "OpNet"),
                              reportedLine("6.0.0.2", 50002, "  ", " "), named})));
  ASSERT_TRUE(waitForEvents(1));
  const auto today = apiToday();
  ASSERT_EQ(today.size(), 3);
  // The lists are newest first, so index 2 is the first line of the report and index 0 the last.
  EXPECT_EQ(today[2].isp, "OpNet");
  // An operator of blanks does not count as a value, and the blank isp stays as it was reported,
  // not trimmed.
  EXPECT_EQ(today[1].isp, "  ") << "nothing to fill it with";
  EXPECT_EQ(today[0].isp, "NamedNet");
  EXPECT_EQ(history()[2].isp, "OpNet");
}

TEST_F(UdpReports, DebugLinesOfAReport) {
  test::DebugCapture capture;
  send(report(0, Json::array({reportedLine("7.0.0.1", 50001, "", "OpNet")})));
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(capture.startingWith("[UDP][apiLinks]"),
            (QStringList{"[UDP][apiLinks] length=1",
                         "[UDP][apiLinks][0] ip=7.0.0.1, isp=, operator=OpNet, "
                         "keys=ip,country,city,isp,sn,server,postal,continent,state,server_region,"
                         "port,check_type,bind_time,is_online,is_usable,operator,pool_tag"}));
  // The history logs the fill before the parsed entry, so the parsed line already has the isp. The
  // today list below logs the entry before and after the fill.
  EXPECT_EQ(capture.startingWith("[UDP][_addApiHistoryItems]"),
            (QStringList{"[UDP][_addApiHistoryItems][raw] ip=7.0.0.1, isp=, operator=OpNet",
                         "[UDP][_addApiHistoryItems][fill] ip=7.0.0.1, isp=OpNet",
                         "[UDP][_addApiHistoryItems][parsed] ip=7.0.0.1, isp=OpNet, status=null"}));
  EXPECT_EQ(capture.startingWith("[UDP][_addTodayListItems]"),
            (QStringList{"[UDP][_addTodayListItems][raw] ip=7.0.0.1, isp=, operator=OpNet",
                         "[UDP][_addTodayListItems][parsed_before] ip=7.0.0.1, isp=, port=50001",
                         "[UDP][_addTodayListItems][fill] ip=7.0.0.1, isp=OpNet",
                         "[UDP][_addTodayListItems][parsed_after] ip=7.0.0.1, isp=OpNet, "
                         "BindPort=50001",
                         "[UDP][_addTodayListItems][port_forward_sync] port=50001 ip=7.0.0.1"}));
  EXPECT_EQ(capture.startingWith("[UDP][api_item_raw_json]").size(), 1);
  EXPECT_EQ(capture.startingWith("[UDP][api_item_all_json]").size(), 1);
}

TEST_F(UdpReports, ListeningTwiceBindsOnce) {
  test::DebugCapture capture;
  listener().waitUDPMsg();
  // SetUp already started the listener, so this second call logs one line and leaves the socket as
  // it is. Comparing the whole capture rules out a further message.
  EXPECT_EQ(capture.lines(), QStringList{"----[socket utils]----UDP already listening on " +
                                         QString::number(listener().port())});
  send(report(0, Json::array({reportedLine("8.0.0.1", 50001)})));
  ASSERT_TRUE(waitForEvents(1));
}

TEST_F(UdpReports, ClosedListenerHearsNothingAndCanListenAgain) {
  test::DebugCapture capture;
  listener().onSocketDone();
  EXPECT_FALSE(listener().isListening());
  EXPECT_EQ(capture.lines(), QStringList{"----[socket utils]----Socket closed"});
  // Binds anew after the close; the report that follows shows that the accepted sender port is
  // still in force.
  listener().waitUDPMsg();
  ASSERT_TRUE(listener().isListening());
  send(report(0, Json::array({reportedLine("8.0.0.2", 50002)})));
  ASSERT_TRUE(waitForEvents(1));
}

// Does without the fixture, whose SetUp demands a successful bind.
TEST(UdpListenerPort, TakenPortFailsToBind) {
  QUdpSocket other;
  // Holds the port for the whole test, so the listener's own bind to it has to fail.
  ASSERT_TRUE(other.bind(QHostAddress::LocalHost, 0));
  test::TestServices services({.ports = {kEngineApiPort, other.localPort()}});
  test::DebugCapture capture;
  auto& listener = services.services().udp;
  listener.waitUDPMsg();
  EXPECT_FALSE(listener.isListening());
  // Stops the test if nothing was logged, because the next line reads the first entry.
  ASSERT_EQ(capture.lines().size(), 1);
  EXPECT_TRUE(capture.lines().first().startsWith("----[socket utils]----Bind UDP failed: "))
      << capture.lines().first().toStdString();
}

}  // namespace
}  // namespace kiv::ui
