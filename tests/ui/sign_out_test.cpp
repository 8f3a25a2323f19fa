// Signing out in the middle of work that binds and charges, against the real
// engine and the stand-in: a single binding, a batch and the re-binding of
// the stored rows that are still on their way record nothing once the
// session has ended, and a port the engine bound for them goes; a sign-in
// right after a sign-out keeps its engine; the signed-out account's lists
// are no longer shown, and the provider is no longer asked for them.
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/batch_binding_part.h"
#include "pages/home/controller/binding_part.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/today_list_part.h"
#include "support/part_probe.h"
#include "support/qstring_printer.h"
#include "support/sign_in.h"
#include "support/signed_in_engine_fixture.h"
#include "utils/crypto_utils.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

int usedRows(const QList<PortForwardModel>& rows) {
  return int(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.isUsed(); }));
}

class SignOutWithEngine : public SignedInEngineTest {
 protected:
  void SetUp() override {
    delays().rebindAfterStartMs = 100;
    SignedInEngineTest::SetUp();
    // The engine stays up after a sign-out until the test has looked at it.
    delays().engineStopMs = 60000;
  }

  // The engine's sessions, by port; none when they can't be read.
  std::optional<QList<EngineSession>> engineSessions() {
    std::optional<QList<EngineSession>> sessions;
    bool answered = false;
    probe().getProxyPort([&](int, const QString&) { answered = true; },
                         [&](const QList<EngineSession>& s) {
                           sessions = s;
                           answered = true;
                         });
    EXPECT_TRUE(waitUntil([&] { return answered; }));
    return sessions;
  }
  bool engineHoldsNothing() {
    const auto sessions = engineSessions();
    return sessions && sessions->isEmpty();
  }

  // Nothing of the signed-out account is left in the table, the stored
  // lists or the shown ones.
  void expectNothingRecorded() {
    EXPECT_EQ(usedRows(controller_->portBindings->portForwardList().value()), 0);
    EXPECT_EQ(usedRows(services_.storage().getPortForwardList()), 0);
    EXPECT_TRUE(controller_->today->todayList().value().isEmpty());
    EXPECT_FALSE(effects_.toasts.contains("Extract Ip Success"));
    EXPECT_FALSE(effects_.toasts.contains("bacthbind"));
  }
};

TEST_F(SignOutWithEngine, ABindingAnsweredAfterTheSignOutRecordsNothingAndItsPortGoes) {
  const QString port = QString::number(test::freeTcpPortRange(1));
  std::optional<bool> bound;
  controller_->binding->MiansetPortSession(port, SetPortType::fromProxyList, std::nullopt,
                                           controller_->lines->lineList().at(0), std::nullopt,
                                           {.isLoading = true}, [&](bool ok) { bound = ok; });
  controller_->logout();
  ASSERT_TRUE(waitUntil([&] { return bound.has_value(); }));
  EXPECT_FALSE(*bound) << "the binding counts for nothing";
  EXPECT_TRUE(waitUntil([&] { return engineHoldsNothing(); })) << "the engine let the port go";
  expectNothingRecorded();
  // The overlay's dismissal may come after the answer on a busy machine.
  EXPECT_TRUE(waitUntil([&] {
    return effects_.events.count("loading") == effects_.events.count("dismiss");
  })) << "every loading overlay is dismissed";
}

TEST_F(SignOutWithEngine, TheReBindingAfterAStartStopsAtTheSignOut) {
  // Three rows stored as bound, as a restart finds them.
  const int first = test::freeTcpPortRange(3);
  for (int i = 0; i < 3; ++i) {
    const LineModel line = controller_->lines->lineList().at(i);
    controller_->portBindings->bindRows({{.type = kPortFromLine,
                                          .port = QString::number(first + i),
                                          .ip = line.ip,
                                          .city = line.city,
                                          .country = line.country,
                                          .binding = {.lineModel = line}}});
  }
  bool rebound = false;
  controller_->binding->setLastPortsSession([&] { rebound = true; });
  controller_->logout();
  ASSERT_TRUE(waitUntil([&] { return rebound; }));
  EXPECT_TRUE(waitUntil([&] { return engineHoldsNothing(); }));
  QTest::qWait(300);
  EXPECT_TRUE(engineHoldsNothing()) << "no row was bound after the sign-out";
  expectNothingRecorded();
}

TEST_F(SignOutWithEngine, ABatchOnItsWayWhenTheAccountSignsOutRecordsNothing) {
  const int begin = test::freeTcpPortRange(4);
  services_.storage().saveBeginPort(QString::number(begin));
  services_.storage().savePortNum("4");
  PartProbe::markIpBilling(*controller_->account,
                           false);  // no balance check: the batch goes out at once
  // Sign out the moment the batch's request to the engine goes out.
  effects_.onLoading = [&] {
    if (controller_->batchBinding->isBatchBinding().value() &&
        controller_->account->isLogin().value())
      controller_->logout();
  };
  controller_->batchBinding->confirmBatchBind();
  ASSERT_TRUE(waitUntil([&] { return !controller_->account->isLogin().value(); }));
  effects_.onLoading = {};
  EXPECT_FALSE(controller_->batchBinding->isBatchBinding().value());
  EXPECT_TRUE(waitUntil([&] { return engineHoldsNothing(); })) << "the batch's ports went";
  QTest::qWait(300);
  expectNothingRecorded();
  EXPECT_EQ(provider_.countOf("/api/add_today_list_batch"), 0) << "nothing reported";
}

TEST_F(SignOutWithEngine, ABatchWhoseLinesComeAfterTheSignOutSendsNothing) {
  const int begin = test::freeTcpPortRange(3);
  services_.storage().saveBeginPort(QString::number(begin));
  services_.storage().savePortNum("3");
  PartProbe::markIpBilling(*controller_->account, false);
  standin::LineListSettings slow;
  slow.delayMs = 1000;
  provider_.standin().controls().setLineListSettings(slow);
  const auto balance = provider_.standin().controls().ipBalance(test::kTestUser);
  // The batch asks for its lines; the account signs out before they come.
  controller_->batchBinding->confirmBatchBind();
  ASSERT_TRUE(controller_->batchBinding->isBatchBinding().value());
  controller_->logout();
  // The lines arrive a second later; nothing goes to the engine then, and
  // nothing is charged.
  QTest::qWait(2000);
  EXPECT_TRUE(engineHoldsNothing());
  EXPECT_EQ(provider_.standin().controls().ipBalance(test::kTestUser), balance);
  EXPECT_TRUE(provider_.standin().account().lists.today(test::kTestUser).empty());
  expectNothingRecorded();
}

TEST_F(SignOutWithEngine, ASignInRightAfterASignOutKeepsItsEngine) {
  delays().engineStopMs = 1000;
  controller_->logout();
  signIn();
  // The signed-out session's stop is long due by now; the engine still serves.
  QTest::qWait(2000);
  EXPECT_TRUE(engineAnswers());
  const QString port = QString::number(test::freeTcpPortRange(1));
  std::optional<bool> bound;
  controller_->binding->MiansetPortSession(port, SetPortType::fromProxyList, std::nullopt,
                                           controller_->lines->lineList().at(1), std::nullopt, {},
                                           [&](bool ok) { bound = ok; });
  ASSERT_TRUE(waitUntil([&] { return bound.has_value(); }));
  EXPECT_TRUE(*bound);
  EXPECT_EQ(curl({"--socks5-hostname", "127.0.0.1:" + port.toStdString(), target()}),
            std::optional<std::string>(kTargetBody));
}

TEST_F(SignOutWithEngine, TheSignedOutAccountIsNeitherShownNorAskedFor) {
  // Lists of every kind are shown.
  provider_.extract(
      test::kTestUser, controller_->lines->lineList().at(0).ip.toStdString(),
      CryptoUtils::tavroskDecrypto(controller_->lines->lineList().at(0).sn).toStdString());
  controller_->favorites->NewFavoerite(controller_->lines->lineList().at(0).ip,
                                       controller_->lines->lineList().at(0).sn);
  ASSERT_TRUE(waitUntil([&] { return !controller_->favorites->favoriteList().value().isEmpty(); }));
  bool merged = false;
  controller_->today->MgetTodayListRequest(0, false,
                                           [&](const QList<TodayListModel>&) { merged = true; });
  ASSERT_TRUE(waitUntil([&] { return merged; }));
  ASSERT_FALSE(controller_->today->todayList().value().isEmpty());

  // A today answer on its way when the account signs out is not shown.
  provider_.standin().account().faults.setDelay("/v2/get_today_info", 1s);
  controller_->today->MgetTodayListRequest(0);
  controller_->logout();
  EXPECT_TRUE(controller_->lines->lineList().value().isEmpty());
  EXPECT_TRUE(controller_->today->todayList().value().isEmpty());
  EXPECT_TRUE(controller_->favorites->favoriteList().value().isEmpty());
  EXPECT_TRUE(controller_->today->invalidList().value().isEmpty());
  QTest::qWait(1500);
  EXPECT_TRUE(controller_->today->todayList().value().isEmpty()) << "the late answer was dropped";
  provider_.standin().account().faults.setDelay("/v2/get_today_info", 0s);
}

// The provider's periodic refreshes stop at the sign-out and start again at
// the next sign-in, also in a run whose configuration came while signed out.
TEST_F(SignOutWithEngine, TheProvidersTimersFollowTheSignIn) {
  // A fresh program, signed out, whose configuration asks for the tables and
  // the today list every second. The program before it ended: its engine stopped.
  delays().engineStopMs = 0;
  controller_->logout();
  ASSERT_TRUE(waitUntil([&] { return !engineAnswers(); }, 30000));
  registry_.reset();
  provider_.standin().account().content.mergeConfig({{"flush_today", 1}, {"flush_country", 1}});
  InitialBinding::dependencies(registry_, services_.services());
  controller_ = registry_.find<HomePageController>();
  controller_->localAddress = "127.0.0.1";
  ASSERT_TRUE(waitUntil([&] { return controller_->providerData->isConfigLoaded().value(); }));
  const auto asked = [&] {
    return provider_.countOf("/v2/get_today_info") + provider_.countOf("/v2/get_asn_list");
  };
  QTest::qWait(200);
  const int signedOut = asked();
  QTest::qWait(2500);
  EXPECT_EQ(asked(), signedOut) << "nothing is asked for while signed out";

  signIn();
  const int afterSignIn = asked();
  EXPECT_TRUE(waitUntil([&] { return asked() >= afterSignIn + 3; }, 30000)) << "the timers ask";

  controller_->logout();
  QTest::qWait(200);
  const int afterSignOut = asked();
  QTest::qWait(2500);
  EXPECT_EQ(asked(), afterSignOut) << "the timers stopped at the sign-out";
}

}  // namespace
}  // namespace kiv::ui
