// "start" and "close" through the real channel handler into the linked
// engine: its control API answers on the chosen port, then goes away.
#include "host/linked_engine.h"
#include "host/s5_proxy_plugin.h"
#include "host/support/channel_call.h"
#include "support/ports.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTest>
#include <QVariantMap>

namespace {

using kiv::host::S5ProxyPlugin;

// Each test registers a plugin with its own LinkedEngine on its own hub, sends "start" with a map
// of settings and judges the reply. One start meets a taken port and must fail with the cause, one
// must name a report port, and one is followed from outside by curl until the API answers and,
// after "close", refuses connections. Registering comes before the first call, as the hub finds
// the plugin by its channel name. Each test sends "close" at its end, so that its engine does not
// run on into the next.
constexpr char kCheckLocalAnswer[] = R"({"code":0,"data":"","msg":"OK"})";

// Without a fail option curl exits with 0 on any HTTP answer, so callers must also look at the
// body. Its own limit of 5 seconds ends a hanging request before the 10 seconds given to
// runProcess.
kiv::test::ProcessResult postCheckLocal(int port) {
  return kiv::test::runProcess({"curl", "-sS", "--max-time", "5", "-X", "POST",
                                "http://127.0.0.1:" + std::to_string(port) + "/api/check_local"},
                               std::chrono::seconds(10));
}

// The values are texts, the port numbers too. Only the two ports differ between tests; the rest is
// the same made-up account and range.
QVariantMap startOn(int apiPort, int udpPort) {
  return {
      {"username", "e2e-user"}, {"password", "e2e-pass"},   {"uuid", "e2e-device"},
      {"startPort", "50000"},   {"portNum", "10"},          {"apiPort", QString::number(apiPort)},
      {"innerIp", "127.0.0.1"}, {"effectiveTime", "86400"}, {"userBalanceIpT", "100"},
      {"udpPort", QString::number(udpPort)},
  };
}

TEST(EngineChannel, AStartOnATakenControlPortIsAnsweredWithItsCause) {
  kiv::channels::ChannelHub hub;
  S5ProxyPlugin plugin(std::make_shared<kiv::host::LinkedEngine>());
  plugin.registerOn(hub);
  // Another program (or another copy of this one) holds the control port.
  QTcpServer other;
  // Port 0 lets the system pick a free port. The listener lives to the end of the test, so the
  // engine can't get that port at any moment of the start.
  ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));

  const auto started =
      kiv::test::callAndWait(hub, S5ProxyPlugin::kChannel, "start",
                             startOn(other.serverPort(), kiv::test::freeUdpPort()));
  ASSERT_TRUE(started.has_value());
  ASSERT_TRUE(started->isError);
  EXPECT_EQ(started->error.code, QString::fromLatin1(S5ProxyPlugin::kEngineNotStartedCode));
  EXPECT_TRUE(started->error.message.startsWith(
      QStringLiteral("listen tcp 127.0.0.1:%1: ").arg(other.serverPort())))
      << started->error.message.toStdString();
  EXPECT_TRUE(started->error.message.contains("in use", Qt::CaseInsensitive));
  kiv::test::callAndWait(hub, S5ProxyPlugin::kChannel, "close");
}

TEST(EngineChannel, AServingStartNamesThePortItsReportsComeFrom) {
  kiv::channels::ChannelHub hub;
  S5ProxyPlugin plugin(std::make_shared<kiv::host::LinkedEngine>());
  plugin.registerOn(hub);
  const auto started =
      kiv::test::callAndWait(hub, S5ProxyPlugin::kChannel, "start",
                             startOn(kiv::test::freeTcpPort(), kiv::test::freeUdpPort()));
  ASSERT_TRUE(started.has_value());
  ASSERT_FALSE(started->isError) << started->error.message.toStdString();
  // toInt gives 0 for a missing entry or a text that is no number, so this one check covers those
  // as well as a port of zero.
  EXPECT_GT(started->value.toMap().value("reportPort").toInt(), 0);
  kiv::test::callAndWait(hub, S5ProxyPlugin::kChannel, "close");
}

TEST(EngineChannel, StartServesTheControlApiAndCloseStopsIt) {
  kiv::channels::ChannelHub hub;
  S5ProxyPlugin plugin(std::make_shared<kiv::host::LinkedEngine>());
  plugin.registerOn(hub);
  const int apiPort = kiv::test::freeTcpPort();

  const auto started =
      kiv::test::callAndWait(hub, S5ProxyPlugin::kChannel, "start", startOn(apiPort, 0));
  ASSERT_TRUE(started.has_value());
  ASSERT_FALSE(started->isError) << started->error.message.toStdString();

  std::string body;
  // The request is repeated until curl succeeds with a body. The body is kept outside the lambda
  // so that the last answer can be compared exactly once the wait is over.
  const bool answered = kiv::test::waitFor(
      [&] {
        const auto result = postCheckLocal(apiPort);
        body = result.out;
        return result.exitCode == 0 && !body.empty();
      },
      std::chrono::seconds(30));
  ASSERT_TRUE(answered) << "the control API never answered on port " << apiPort;
  EXPECT_EQ(body, kCheckLocalAnswer);

  const auto closed = kiv::test::callAndWait(hub, S5ProxyPlugin::kChannel, "close");
  ASSERT_TRUE(closed.has_value());
  EXPECT_FALSE(closed->isError);
  // curl's status 7: the connection was refused, the control API is gone.
  EXPECT_TRUE(kiv::test::waitFor([&] { return postCheckLocal(apiPort).exitCode == 7; },
                                 std::chrono::seconds(30)));
}

}  // namespace
