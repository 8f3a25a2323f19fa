// Batch binding from the home controller: the whole port range bound to
// fresh lines through the real engine, with lines as real lists hold them
// (two on one address, one without a region, a city with a hyphen), checked
// in the engine's sessions, the today list, the port rows and the traffic
// report, and curl through one of the ports. Then, against the stand-in
// alone: the confirmation's balance check, and that a batch which runs
// starts no second one.
#include <QTcpServer>

#include "common/instance_registry.h"
#include "http/http_request.h"
#include "initial_binding.h"
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/batch_binding_part.h"
#include "pages/home/controller/binding_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/port_menu_part.h"
#include "support/home_controller_fixture.h"
#include "support/linked_engine_fixture.h"
#include "support/part_probe.h"
#include "support/qstring_printer.h"
#include "support/today_list_probe.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

using test::waitUntil;

constexpr int kPorts = 10;
// Places in the line list's answer.
constexpr int kSharedFirst = 2;
constexpr int kSharedSecond = 3;
constexpr int kNoRegion = 5;
constexpr int kHyphenatedCity = 7;
constexpr char kSharedIp[] = "10.250.0.7";

standin::LinePatches realShapes() {
  standin::LinePatches patches;
  patches[kSharedFirst].ip = kSharedIp;
  patches[kSharedSecond].ip = kSharedIp;
  patches[kNoRegion].withoutRegion = true;
  patches[kHyphenatedCity].city = "Winston-Salem";
  patches[kHyphenatedCity].state = "NC";
  return patches;
}

const PortForwardModel* rowOf(const QList<PortForwardModel>& rows, int port) {
  for (const auto& row : rows) {
    if (row.port == QString::number(port)) return &row;
  }
  return nullptr;
}

class BatchThroughTheEngine : public LinkedEngineTest {
 protected:
  void SetUp() override {
    LinkedEngineTest::SetUp();
    services_.services().delays.engineStopMs = 0;
    InitialBinding::dependencies(registry_, services_.services());
  }
  void TearDown() override {
    registry_.reset();
    LinkedEngineTest::TearDown();
  }

  // Signs in with the dialog's fields, as a customer does, and waits for
  // the engine; the controller.
  HomePageController* signIn() {
    auto* c = registry_.find<HomePageController>();
    c->localAddress = "127.0.0.1";
    c->dialogFields.loginEmailController.setText(kUser);
    c->dialogFields.loginPasswordController.setText(kPassword);
    c->account->login();
    EXPECT_TRUE(waitUntil([&] { return engineServes(); }, 30000)) << "sign-in starts the engine";
    return c;
  }

  // The engine's sessions by port.
  QMap<int, Json> engineSessions() {
    std::optional<Json> answer;
    services_.http().request(
        "/api/get_proxy_port", Json::object(), engineBase(),
        [&](int, const QString&) { answer = Json(); }, [&](const Json& a) { answer = a; });
    EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
    QMap<int, Json> sessions;
    const Json envelope = answer->is_string() ? Json::parse(answer->get<std::string>()) : *answer;
    if (!envelope.contains("data") || !envelope["data"].is_array()) return sessions;
    for (const Json& session : envelope["data"])
      sessions.insert(session["port"].get<int>(), session);
    return sessions;
  }

  InstanceRegistry registry_;
};

TEST_F(BatchThroughTheEngine, BindsTheWholeRangeAndRecordsEveryLineWhereItIs) {
  const int begin = test::freeTcpPortRange(kPorts);
  LocalStorage& storage = services_.storage();
  storage.saveBeginPort(QString::number(begin));
  storage.savePortNum(QString::number(kPorts));
  storage.LocaAddDefualDM(1);  // traffic billing: the batch is reported to the provider
  auto* c = signIn();
  ASSERT_TRUE(engineServes());
  ASSERT_TRUE(waitUntil([&] {
    return !c->account->isIpBilling().value() && !c->lines->lineList().value().isEmpty();
  }));
  provider_.standin().controls().setLinePatches(realShapes());
  provider_.standin().requestLog().clear();

  c->batchBinding->showBatchBindTip(QString::number(kPorts));
  c->batchBinding->confirmBatchBind();
  EXPECT_TRUE(c->batchBinding->isBatchBinding().value());
  ASSERT_TRUE(waitUntil([&] { return !c->batchBinding->isBatchBinding().value(); }));

  // The port rows: one per port, in the order of the lines.
  QList<PortForwardModel> rows;
  for (int i = 0; i < kPorts; ++i) {
    const PortForwardModel* row = rowOf(c->portBindings->portForwardList().value(), begin + i);
    ASSERT_NE(row, nullptr) << begin + i;
    ASSERT_TRUE(row->isUsed()) << begin + i;
    ASSERT_TRUE(row->lineModel.has_value());
    EXPECT_EQ(row->type, kPortFromLine);
    rows.append(*row);
  }
  EXPECT_EQ(rows[kSharedFirst].bindIP, kSharedIp);
  EXPECT_EQ(rows[kSharedSecond].bindIP, kSharedIp) << "both lines of one address are bound";
  EXPECT_EQ(rows[kNoRegion].lineModel->server_region.value_or(""), "");
  EXPECT_EQ(rows[kHyphenatedCity].city, "Winston-Salem");
  EXPECT_EQ(rows[kHyphenatedCity].lineModel->state, "NC");

  // The engine holds a session on every port, for the line recorded there.
  const QMap<int, Json> sessions = engineSessions();
  for (int i = 0; i < kPorts; ++i) {
    ASSERT_TRUE(sessions.contains(begin + i)) << begin + i;
    EXPECT_EQ(QString::fromStdString(sessions[begin + i]["client_ip"].get<std::string>()),
              rows[i].bindIP.value_or(QString()));
  }
  EXPECT_EQ(sessions[begin + kNoRegion]["server_region"], "");
  EXPECT_EQ(sessions[begin + kHyphenatedCity]["country"], "US");

  // The today list, newest first, as stored and as shown.
  const QList<TodayListModel> stored = storage.getTodayList().value_or(QList<TodayListModel>());
  for (const QList<TodayListModel>& today : {stored, today_probe::shown(*c)}) {
    ASSERT_GE(today.size(), kPorts);
    for (int i = 0; i < kPorts; ++i) {
      const TodayListModel& entry = today[kPorts - 1 - i];
      EXPECT_EQ(entry.ip, rows[i].bindIP.value_or(QString()));
      EXPECT_EQ(entry.BindPort, QString::number(begin + i));
      EXPECT_EQ(entry.isBind, true);
      EXPECT_EQ(entry.isIPBind, false);
    }
    const TodayListModel& hyphenated = today[kPorts - 1 - kHyphenatedCity];
    EXPECT_EQ(hyphenated.city, "Winston-Salem");
    EXPECT_EQ(hyphenated.state, "NC");
  }

  // The traffic report carries the same places.
  const auto report = provider_.requestFor("/api/add_today_list_batch");
  ASSERT_TRUE(report.has_value());
  const Json reported = Json::parse((*report)["form"]["data"].get<std::string>());
  ASSERT_EQ(reported.size(), size_t(kPorts));
  EXPECT_EQ(reported[kHyphenatedCity]["city"], "Winston-Salem");
  EXPECT_EQ(reported[kHyphenatedCity]["state"], "NC");
  EXPECT_EQ(reported[kHyphenatedCity]["ttype"], "3");

  // A port whose line has no region of its own still carries traffic.
  EXPECT_EQ(curl({"--socks5-hostname", "127.0.0.1:" + std::to_string(begin + kNoRegion), target()}),
            std::optional<std::string>(kTargetBody));
}

// What a batch of four ports does with the lines and ports it meets: only
// what the engine holds for the line is recorded and reported, and anything
// short of the whole range is said so.
struct BatchCase {
  const char* name;
  int linesSent;  // by the provider
  // A line of the answer whose serial does not decipher; -1: none.
  int undecipherable = -1;
  // A port of the range that another program holds; -1: none.
  int heldPort = -1;
  int bound = 0;
  const char* toast = "bacthbind";  // the key of "Batch allocation successful"
};

TEST_F(BatchThroughTheEngine, RecordsOnlyWhatTheEngineBoundForTheConfirmedCount) {
  constexpr int kRange = 4;
  const BatchCase cases[] = {
      {"no line", 0, -1, -1, 0, "No matching IP found"},
      {"more lines than ports", kRange + 3, -1, -1, kRange},
      {"fewer lines than ports", 2, -1, -1, 2, "2 of 4 ports were bound"},
      {"a port another program holds", kRange, -1, 1, 3, "3 of 4 ports were bound"},
      {"an undecipherable line", kRange, 2, -1, 3, "3 of 4 ports were bound"},
  };
  LocalStorage& storage = services_.storage();
  storage.LocaAddDefualDM(1);  // traffic billing: every recorded line is reported
  auto* c = signIn();
  ASSERT_TRUE(engineServes());
  ASSERT_TRUE(waitUntil([&] {
    return !c->account->isIpBilling().value() && !c->lines->lineList().value().isEmpty();
  }));
  for (const BatchCase& batch : cases) {
    SCOPED_TRACE(batch.name);
    const int begin = test::freeTcpPortRange(kRange);
    storage.saveBeginPort(QString::number(begin));
    storage.savePortNum(QString::number(kRange));
    QTcpServer holder;
    if (batch.heldPort >= 0) {
      ASSERT_TRUE(holder.listen(QHostAddress::Any, quint16(begin + batch.heldPort)));
    }
    standin::LineListSettings settings;
    settings.fixedCount = batch.linesSent;
    provider_.standin().controls().setLineListSettings(settings);
    standin::LinePatches patches;
    if (batch.undecipherable >= 0) patches[batch.undecipherable].sn = "%%% not a serial %%%";
    provider_.standin().controls().setLinePatches(patches);
    provider_.standin().requestLog().clear();
    const qint64 balanceBefore = provider_.standin().controls().ipBalance(kUser);
    effects_.toasts.clear();

    c->batchBinding->confirmBatchBind();
    ASSERT_TRUE(waitUntil([&] { return !c->batchBinding->isBatchBinding().value(); }));
    EXPECT_EQ(effects_.toasts.value(0), batch.toast);

    const QMap<int, Json> sessions = engineSessions();
    int recorded = 0;
    for (int i = 0; i < kRange; ++i) {
      const PortForwardModel* row = rowOf(c->portBindings->portForwardList().value(), begin + i);
      const bool held = sessions.contains(begin + i);
      EXPECT_EQ(row && row->isUsed(), held)
          << "port " << begin + i << " recorded as the engine holds it";
      if (held && row) {
        EXPECT_EQ(QString::fromStdString(sessions[begin + i]["client_ip"].get<std::string>()),
                  row->bindIP.value_or(QString()));
        ++recorded;
      }
    }
    EXPECT_EQ(recorded, batch.bound);
    int listed = 0;
    for (const TodayListModel& entry : today_probe::shown(*c)) {
      const int port = entry.port.value_or(0);
      if (port >= begin && port < begin + kRange) ++listed;
    }
    EXPECT_EQ(listed, batch.bound) << "a today entry for each bound port only";
    // The report leaves from the event loop: wait on the loop, not on the log.
    if (batch.bound > 0) {
      const auto report = provider_.requestFor("/api/add_today_list_batch");
      ASSERT_TRUE(report.has_value());
      EXPECT_EQ(Json::parse((*report)["form"]["data"].get<std::string>()).size(),
                size_t(batch.bound));
    } else {
      EXPECT_EQ(provider_.countOf("/api/add_today_list_batch"), 0);
    }
    // The engine charges what it bound, no more than the confirmed count.
    EXPECT_TRUE(waitUntil([&] {
      return provider_.standin().controls().ipBalance(kUser) == balanceBefore - batch.bound;
    })) << provider_.standin().controls().ipBalance(kUser);
  }
}

// A batch over ports that already serve paid lines, whose answer repeats a
// line: the line is sent, and charged, once; the lines the batch replaced
// leave their rows, and every used row shows what the engine serves.
TEST_F(BatchThroughTheEngine, ARepeatedLineIsSentOnceAndNoRowKeepsAReplacedLine) {
  constexpr int kRange = 4;
  LocalStorage& storage = services_.storage();
  auto* c = signIn();
  ASSERT_TRUE(engineServes());
  ASSERT_TRUE(waitUntil([&] { return c->lines->lineList().size() >= 2; }));
  const int begin = test::freeTcpPortRange(kRange);
  storage.saveBeginPort(QString::number(begin));
  storage.savePortNum(QString::number(kRange));
  // Paid lines on the first two ports of the range.
  for (int i = 0; i < 2; ++i) {
    std::optional<bool> bound;
    c->binding->MiansetPortSession(QString::number(begin + i), SetPortType::fromProxyList,
                                   std::nullopt, c->lines->lineList().at(i), std::nullopt, {},
                                   [&](bool ok) { bound = ok; });
    ASSERT_TRUE(waitUntil([&] { return bound.has_value(); }));
    ASSERT_TRUE(*bound);
  }
  // The answer's second line is its first again.
  standin::LineListSettings settings;
  settings.fixedCount = kRange + 1;
  settings.fault = standin::LineListFault::RepeatedSerial;
  provider_.standin().controls().setLineListSettings(settings);
  standin::LinePatches patches;
  patches[0].ip = patches[1].ip = "10.251.0.1";
  provider_.standin().controls().setLinePatches(patches);
  const qint64 balanceBefore = provider_.standin().controls().ipBalance(kUser);
  effects_.toasts.clear();

  c->batchBinding->confirmBatchBind();
  ASSERT_TRUE(waitUntil([&] { return !c->batchBinding->isBatchBinding().value(); }));
  EXPECT_EQ(effects_.toasts.value(0), "bacthbind");

  const QMap<int, Json> sessions = engineSessions();
  QSet<std::string> serials;
  for (int i = 0; i < kRange; ++i) {
    ASSERT_TRUE(sessions.contains(begin + i)) << begin + i;
    serials.insert(sessions[begin + i]["sn"].get<std::string>());
  }
  EXPECT_EQ(serials.size(), kRange) << "four lines, each on one port";
  for (const PortForwardModel& row : c->portBindings->portForwardList().value()) {
    if (!row.isUsed()) continue;
    const int port = row.port.toInt();
    ASSERT_TRUE(sessions.contains(port)) << "row " << port << " shows a line nothing serves";
    EXPECT_EQ(QString::fromStdString(sessions[port]["client_ip"].get<std::string>()),
              row.bindIP.value_or(QString()));
  }
  EXPECT_TRUE(waitUntil([&] {
    return provider_.standin().controls().ipBalance(kUser) == balanceBefore - kRange;
  })) << provider_.standin().controls().ipBalance(kUser);
}

// ---- Against the stand-in alone ----

class BatchConfirmation : public HomePageControllerTest {
 protected:
  HomePageController* signedInWithRange(int count) {
    storeSignIn();
    storage().saveBeginPort("50000");
    storage().savePortNum(QString::number(count));
    auto* c = start();
    EXPECT_TRUE(waitUntil([&] { return !c->lines->lineList().value().isEmpty(); }));
    // The sign-in's balance requests are over.
    EXPECT_TRUE(waitUntil([&] { return c->account->currentBalance().value() > 0; }));
    QTest::qWait(200);
    return c;
  }

  // The line requests of batches: they ask for as many lines as ports.
  int batchLineRequests(int count) {
    int found = 0;
    for (const auto& entry : provider_.standin().requestLog().entries()) {
      if (entry.value("path", "") == "/v2/get_line_list" &&
          entry["form"].value("num", "") == std::to_string(count)) {
        ++found;
      }
    }
    return found;
  }
};

TEST_F(BatchConfirmation, InIpBillingTheBalanceMustCoverTheRange) {
  auto* c = signedInWithRange(kPorts);
  const struct {
    int balance;
    // The balance answer carries no count.
    bool unreadable;
    bool binds;
    bool asksForARecharge;
  } cases[] = {{9, false, false, true}, {10, false, true, false}, {10, true, false, false}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.balance);
    SCOPED_TRACE(row.unreadable ? "unreadable" : "read");
    provider_.standin().controls().setIpBalance(row.balance);
    if (row.unreadable) {
      provider_.standin().account().faults.set(
          "/api/get_ip_balance", standin::HttpReply::json({{"code", 0}, {"data", Json::object()}}));
    }
    provider_.standin().requestLog().clear();
    effects_.dialogs.clear();
    effects_.toasts.clear();
    c->chrome.open(RootPageChrome::Overlay::GroupTip);
    c->batchBinding->confirmBatchBind();
    EXPECT_FALSE(c->chrome.isOpen(RootPageChrome::Overlay::GroupTip).value())
        << "the confirmation closes first";
    ASSERT_TRUE(waitUntil([&] { return countOf("/api/get_ip_balance") == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !c->batchBinding->isBatchBinding().value(); }));
    EXPECT_EQ(effects_.dialogs.contains(DialogKind::InsufficientIpBalance), row.asksForARecharge)
        << "only a balance that was read and is too low asks for a recharge";
    EXPECT_EQ(batchLineRequests(kPorts), row.binds ? 1 : 0);
    EXPECT_EQ(effects_.toasts.contains(trKey("The balance could not be read; nothing was bound")),
              row.unreadable)
        << "a batch stopped for want of a balance says so";
    effects_.closeTopDialog();
    provider_.standin().account().faults.clear("/api/get_ip_balance");
  }
}

TEST_F(BatchConfirmation, ABatchThatRunsStartsNoSecond) {
  auto* c = signedInWithRange(3);
  // Lines come slowly, so the batch is still running when asked again.
  standin::LineListSettings slow;
  slow.delayMs = 300;
  provider_.standin().controls().setLineListSettings(slow);
  for (const bool ipBilling : {true, false}) {
    SCOPED_TRACE(ipBilling ? "IP billing" : "traffic billing");
    PartProbe::markIpBilling(*c->account, ipBilling);
    provider_.standin().requestLog().clear();
    c->batchBinding->confirmBatchBind();
    ASSERT_TRUE(c->batchBinding->isBatchBinding().value());

    c->chrome.open(RootPageChrome::Overlay::GroupTip);
    c->batchBinding->confirmBatchBind();
    EXPECT_FALSE(c->chrome.isOpen(RootPageChrome::Overlay::GroupTip).value());
    // The port menu's range row asks nothing meanwhile.
    LineModel line;
    line.ip = "203.0.113.7";
    effects_.chooseFromMenu("forwarding");
    c->portMenu->showIpMenu({}, Qt::RightButton, PortMenuPart::kRowMenu, {.line = line});
    EXPECT_FALSE(c->chrome.isOpen(RootPageChrome::Overlay::GroupTip).value());
    c->batchBinding->BatchStarBind(50000, 3);

    ASSERT_TRUE(waitUntil([&] { return !c->batchBinding->isBatchBinding().value(); }));
    EXPECT_EQ(batchLineRequests(3), 1);
  }
}

}  // namespace
}  // namespace kiv::ui
