// Paid bindings against the real engine and the stand-in when something
// goes wrong between them: a today answer that says nothing usable of a
// bound line, a port freed while its line is being charged, and a balance
// that changes while the engine runs. Every charge ends as a port the
// engine serves or as a line of the today list that binds again for free.
#include "http/http_exception.h"
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/today_list_part.h"
#include "pages/home/viewmodel/today_list_cells.h"
#include "support/qstring_printer.h"
#include "support/sign_in.h"
#include "support/signed_in_engine_fixture.h"
#include "utils/clock.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

using test::waitUntil;

class BindingFaults : public SignedInEngineTest {
 protected:
  standin::StandinControls& controls() { return provider_.standin().controls(); }

  // The ports the engine holds a session on.
  QList<int> enginePorts() {
    std::optional<QList<int>> ports;
    probe().getProxyPort([&](int, const QString&) { ports = QList<int>(); },
                         [&](const QList<EngineSession>& sessions) {
                           QList<int> held;
                           for (const EngineSession& session : sessions) held.append(session.port);
                           ports = held;
                         });
    EXPECT_TRUE(waitUntil([&] { return ports.has_value(); }));
    return ports.value_or(QList<int>());
  }

  bool rowUsed(const QString& port) {
    for (const PortForwardModel& row : controller_->portBindings->portForwardList().value()) {
      if (row.port == port) return row.isUsed();
    }
    return false;
  }

  static std::optional<TodayListModel> entryOf(const QList<TodayListModel>& list,
                                               const QString& ip) {
    for (const TodayListModel& entry : list) {
      if (entry.ip == ip) return entry;
    }
    return std::nullopt;
  }
  std::optional<TodayListModel> shownEntry(const QString& ip) {
    return entryOf(controller_->today->todayList().value(), ip);
  }
  std::optional<TodayListModel> storedEntry(const QString& ip) {
    return entryOf(services_.storage().getTodayList().value_or(QList<TodayListModel>()), ip);
  }

  // One refresh of the today list; whether it merged (false: it failed).
  bool refreshToday() {
    std::optional<bool> merged;
    controller_->today->MgetTodayListRequest(
        0, false, [&](const QList<TodayListModel>&) { merged = true; },
        [&](int, const QString&) { merged = false; });
    EXPECT_TRUE(waitUntil([&] { return merged.has_value(); }));
    return merged.value_or(false);
  }

  // The engine's extraction link, as another program calls it.
  std::string extract(int count, int port) {
    return curl({QStringLiteral("http://127.0.0.1:%1/api/batch_get_ip?num=%2&port=%3&auth=0")
                     .arg(ports_.apiPort)
                     .arg(count)
                     .arg(port)
                     .toStdString()})
        .value_or("");
  }
};

// A today answer that cannot tell whether a bound line still works frees
// nothing: an entry without a status (or with one the provider never
// writes) counts as unreadable, and an answer of unreadable entries only is
// a failed fetch that leaves the shown and stored lists as they were. An
// empty list is the provider's word that nothing was extracted: the line
// leaves the list, its port stays.
TEST_F(BindingFaults, ATodayAnswerThatSaysNothingOfABoundLineFreesNothing) {
  const struct {
    const char* name;
    std::optional<const char*> status;  // the bound line's entry; none: no entry
    bool withEntry;
    bool failed;
  } cases[] = {
      {"listed online", "Online", true, false},
      {"an entry without a status", std::nullopt, true, true},
      {"a status in lower case", "online", true, true},
      {"entries that can't be read", std::nullopt, false, true},
      {"null", std::nullopt, false, false},
      {"an empty list", std::nullopt, false, false},
  };
  ASSERT_GE(controller_->lines->lineList().size(), qsizetype(std::size(cases)));
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LineModel line = controller_->lines->lineList().at(row++);
    const QString port = bindLine(row - 1);
    ASSERT_TRUE(refreshToday());
    ASSERT_TRUE(shownEntry(line.ip).has_value());
    ASSERT_EQ(shownEntry(line.ip)->BindPort, port);

    Json data = Json::array();
    if (c.withEntry) {
      Json entry{{"sn", line.sn.toStdString()},
                 {"server", "gw-1"},
                 {"ip", line.ip.toStdString()},
                 {"country", "US"},
                 {"state", "TX"},
                 {"city", "dallas"},
                 {"postal", "75001"},
                 {"bind_time", std::to_string(SystemClock().unixSeconds())}};
      if (c.status) entry["status"] = *c.status;
      data.push_back(entry);
    } else if (c.failed) {
      data = Json::array({1});
    } else if (std::string(c.name) == "null") {
      data = nullptr;
    }
    auto& faults = provider_.standin().account().faults;
    faults.set("/v2/get_today_info",
               standin::HttpReply::json({{"code", 0}, {"msg", "success"}, {"data", data}}));
    effects_.errors.clear();
    // Asked for a moment after the binding: the answer may speak of it.
    const qint64 now = SystemClock().unixSeconds();
    services_.clock.pinned = now + 2;
    EXPECT_EQ(refreshToday(), !c.failed);
    services_.clock.pinned.reset();
    faults.clear("/v2/get_today_info");

    EXPECT_EQ(curlThrough(port, target()), std::optional<std::string>(kTargetBody))
        << "the engine still serves the line";
    EXPECT_TRUE(rowUsed(port));
    if (c.failed) {
      ASSERT_FALSE(effects_.errors.isEmpty());
      EXPECT_TRUE(effects_.errors.last().startsWith(trKey("Data parsing error")));
      for (const auto& entry : {shownEntry(line.ip), storedEntry(line.ip)}) {
        ASSERT_TRUE(entry.has_value()) << "the lists are as they were";
        EXPECT_EQ(entry->BindPort, port);
        EXPECT_EQ(todayListCell(*entry, TodayColumn::Port, Qt::DisplayRole, false).toString(),
                  port);
        EXPECT_EQ(todayListCell(*entry, TodayColumn::Online, Qt::DisplayRole, false).toString(),
                  trKey("Online"));
      }
    } else {
      EXPECT_EQ(shownEntry(line.ip).has_value(), c.withEntry);
      EXPECT_EQ(storedEntry(line.ip).has_value(), c.withEntry);
    }
  }
}

// "Free All" pressed while a binding's charge waits at the gateway: the
// engine does not answer a freed port as bound, the window marks no row
// used and keeps the charged line in the today list unbound, and binding it
// again costs nothing.
TEST_F(BindingFaults, APortFreedDuringItsChargeLeavesTheChargedLineInTheTodayList) {
  const LineModel line = controller_->lines->lineList().at(0);
  const QString port = QString::number(test::freeTcpPort());
  const qint64 balance = controls().ipBalance(test::kTestUser);
  controls().setGatewayFault({.mode = standin::GatewayFault::HoldGreeting});
  std::optional<bool> bound;
  controller_->binding->MiansetPortSession(port, SetPortType::fromProxyList, std::nullopt, line,
                                           std::nullopt, {.isLoading = true},
                                           [&](bool ok) { bound = ok; });
  ASSERT_TRUE(waitUntil([&] { return enginePorts().contains(port.toInt()); }))
      << "the engine holds the port while its charge waits";

  controller_->portBindings->freeAllPortAndRefresh();
  ASSERT_TRUE(waitUntil([&] { return enginePorts().isEmpty(); }));
  controls().clearGatewayFaults();
  ASSERT_TRUE(waitUntil([&] { return bound.has_value(); }));

  EXPECT_FALSE(*bound);
  EXPECT_TRUE(effects_.toasts.contains(
      trKey("Port %1 was freed while its line was being bound; the line is in the Today List "
            "and binds again at no charge")
          .arg(port)));
  EXPECT_FALSE(rowUsed(port));
  EXPECT_FALSE(curlThrough(port, target()).has_value());
  EXPECT_EQ(controls().ipBalance(test::kTestUser), balance - 1) << "the line was charged";
  for (const auto& entry : {shownEntry(line.ip), storedEntry(line.ip)}) {
    ASSERT_TRUE(entry.has_value());
    EXPECT_FALSE(entry->isBind.value_or(false));
    EXPECT_TRUE(entry->BindPort.value_or(QString()).isEmpty());
  }

  // The charged line binds again from the today list, at no charge.
  ASSERT_TRUE(refreshToday());
  const auto entry = shownEntry(line.ip);
  ASSERT_TRUE(entry.has_value());
  const QString again = QString::number(test::freeTcpPort());
  std::optional<bool> rebound;
  controller_->binding->MiansetPortSession(again, SetPortType::fromTodayList, std::nullopt,
                                           std::nullopt, entry, {.isLoading = true},
                                           [&](bool ok) { rebound = ok; });
  ASSERT_TRUE(waitUntil([&] { return rebound.has_value(); }));
  EXPECT_TRUE(*rebound);
  EXPECT_EQ(curlThrough(again, target()), std::optional<std::string>(kTargetBody));
  EXPECT_EQ(controls().ipBalance(test::kTestUser), balance - 1);
}

// The engine checks extractions against its own count, set at its start:
// every balance the window reads while the engine runs becomes that count,
// so a CD key lets the extraction link through at once.
class LowBalance : public BindingFaults {
 protected:
  void SetUp() override {
    provider_.standin().controls().setIpBalance(2);
    BindingFaults::SetUp();
  }
};

TEST_F(LowBalance, TheExtractionLinkFollowsTheBalanceAfterACdKey) {
  const int first = test::freeTcpPortRange(5);
  EXPECT_EQ(extract(5, first), "Insufficient number of remaining IP")
      << "the engine started with the 2 IPs read";

  controller_->dialogFields.cdkController.setText("KIV-DEMO-0100");
  controller_->account->exchangeCdk();
  ASSERT_TRUE(waitUntil([&] { return controller_->account->ipBalance().value() == 102; }));
  // A refused extraction costs nothing: ask until the engine has the count.
  std::string lines;
  EXPECT_TRUE(waitUntil([&] {
    lines = extract(5, first);
    return QString::fromStdString(lines).count(QStringLiteral(":")) == 5;
  })) << lines;
}

}  // namespace
}  // namespace kiv::ui
