// The main road from the home controller down: sign in, which starts the
// real engine through the host's channel handler; the line list arrives; a
// line is bound to a local port; curl reaches a loopback target through it;
// the stored row is bound again after the engine lost its sessions; and the
// port is freed.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <optional>

#include "channels/channel_hub.h"
#include "common/config.h"
#include "common/host_channels.h"
#include "common/initial_binding.h"
#include "common/instance_registry.h"
#include "host/linked_engine.h"
#include "host/s5_proxy_plugin.h"
#include "http/http_request.h"
#include "pages/home/controller/home_page_controller.h"
#include "plugin/s5_proxy_plugin.h"
#include "support/overlay_recorder.h"
#include "support/ports.h"
#include "support/process.h"
#include "support/qstring_printer.h"
#include "support/standin_provider.h"
#include "utils/key_value_store.h"
#include "utils/local_storage.h"
#include "utils/socket_udp_utils.h"

namespace kiv::ui {
namespace {

using test::waitUntil;

constexpr char kTargetBody[] = "reached through the bound port";

standin::awaitable<standin::HttpReply> answerWith(standin::HttpReply reply) { co_return reply; }

standin::StandinOptions providerOptions(const std::string& gatewayHost) {
  auto options = test::StandinProvider::defaultOptions();
  options.gateways = {{gatewayHost, standin::kGatewayPort}};
  return options;
}

std::optional<std::string> curlThrough(int port, const std::string& target) {
  const auto result = test::runProcess(
      {"curl", "-s", "-S", "-m", "10", "--socks5-hostname", "127.0.0.1:" + std::to_string(port),
       target},
      std::chrono::seconds(15), {},
      {"http_proxy=", "https_proxy=", "HTTP_PROXY=", "HTTPS_PROXY=", "ALL_PROXY=", "all_proxy=",
       "no_proxy="});
  if (result.exitCode != 0) return std::nullopt;
  return result.out;
}

const PortForwardModel* rowOf(const QList<PortForwardModel>& rows, const QString& port) {
  for (const auto& row : rows) {
    if (row.port == port) return &row;
  }
  return nullptr;
}

class ControllerMainRoad : public ::testing::Test {
 protected:
  ControllerMainRoad()
      : gatewayHost_(test::uniqueLoopbackAddress()),
        provider_(providerOptions(gatewayHost_), [](standin::Standin& s) {
          s.accountRoutes().add("GET", "/bound/target", [](const standin::HttpRequest&) {
            return answerWith(standin::HttpReply::text(kTargetBody));
          });
        }) {}

  void SetUp() override {
    ASSERT_TRUE(store_.isValid());
    ASSERT_TRUE(workDir_.isValid());
    KeyValueStore::useSharedFile(store_.path() + "/settings.ini");
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(workDir_.path());
    ::setenv("KIV_GATEWAY_HOST", gatewayHost_.c_str(), 1);
    setHostChannelHub(&hub_);
    hostPlugin_ = std::make_unique<host::S5ProxyPlugin>(std::make_shared<host::LinkedEngine>());
    hostPlugin_->registerOn(hub_);
    ports_ = {.apiPort = test::freeTcpPort(), .udpPort = test::freeUdpPort()};
    S5ProxyPlugin::setEnginePorts(ports_);
    SocketUDPUtils::instance().setPort(ports_.udpPort);
    HomePageController::delays().engineStopMs = 0;
    InitialBinding::dependencies(InstanceRegistry::global());
  }

  void TearDown() override {
    InstanceRegistry::global().reset();
    SocketUDPUtils::instance().onSocketDone();
    bool closed = false;
    S5ProxyPlugin::closeProxy([&](const auto&) { closed = true; });
    EXPECT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_TRUE(waitUntil([&] { return !engineAnswers(); }, 30000)) << "close stops the engine";
    hostPlugin_.reset();
    setHostChannelHub(nullptr);
    S5ProxyPlugin::setEnginePorts({});
    HomePageController::delays() = {};
    QDir::setCurrent(previousDir_);
    ::unsetenv("KIV_GATEWAY_HOST");
  }

  QString engineBase() const { return QStringLiteral("http://127.0.0.1:%1").arg(ports_.apiPort); }

  // Posts to the engine's control API; whether an answer came.
  bool postToEngine(const QString& path, const Json& form = Json::object()) {
    std::optional<bool> answered;
    HttpRequest::request(
        path, form, engineBase(), [&](int, const QString&) { answered = false; },
        [&](const Json&) { answered = true; });
    (void)QTest::qWaitFor([&] { return answered.has_value(); }, 10000);
    return answered.value_or(false);
  }
  bool engineAnswers() { return postToEngine("/api/check_local"); }

  std::string target() { return provider_.standin().accountApiUrl() + "/bound/target"; }

  std::string gatewayHost_;
  test::StandinProvider provider_;
  QTemporaryDir store_;
  QTemporaryDir workDir_;
  QString previousDir_;
  channels::ChannelHub hub_;
  std::unique_ptr<host::S5ProxyPlugin> hostPlugin_;
  EnginePorts ports_;
  test::OverlayRecorder overlay_;
};

TEST_F(ControllerMainRoad, SignInBindProxyRebindAndFree) {
  auto* controller = InstanceRegistry::global().find<HomePageController>();
  // The local-address menu's loopback choice: the engine listens there.
  controller->localAddress = "127.0.0.1";
  controller->loginEmailController.setText("alice@example.com");
  controller->loginPasswordController.setText("secret-pw");
  bool signedIn = false;
  controller->login([&] { signedIn = true; });
  ASSERT_TRUE(waitUntil([&] { return signedIn; }));
  ASSERT_TRUE(waitUntil([&] { return engineAnswers(); }, 30000)) << "sign-in starts the engine";
  ASSERT_TRUE(waitUntil([&] { return !controller->lineList.value().isEmpty(); }));
  ASSERT_TRUE(waitUntil([&] { return controller->ipBalance.value() > 0; }));

  // Bind the first line as the line list's port menu does.
  const LineModel line = controller->lineList.value().first();
  const QString port = QString::number(test::freeTcpPort());
  std::optional<bool> bound;
  controller->MiansetPortSession(port, SetPortType::fromProxyList, std::nullopt, line,
                                 std::nullopt, {.isLoading = true},
                                 [&](bool ok) { bound = ok; });
  ASSERT_TRUE(waitUntil([&] { return bound.has_value(); }));
  ASSERT_TRUE(*bound) << overlay_.errors.join('\n').toStdString();
  const PortForwardModel* row = rowOf(controller->portForwardList.value(), port);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->type, kPortFromLine);
  EXPECT_EQ(row->bindIP, line.ip);
  ASSERT_FALSE(controller->todayList.value().isEmpty());
  EXPECT_EQ(controller->todayList.value().front().ip, line.ip);
  EXPECT_EQ(controller->todayList.value().front().BindPort, port);
  EXPECT_EQ(getTodayList().value_or(QList<TodayListModel>()).value(0).ip, line.ip);
  EXPECT_EQ(curlThrough(port.toInt(), target()), std::optional<std::string>(kTargetBody));

  // The engine loses its sessions (as after a restart); the stored row is
  // bound again silently.
  ASSERT_TRUE(postToEngine("/api/freed_proxy_port"));
  ASSERT_TRUE(waitUntil([&] { return !curlThrough(port.toInt(), target()).has_value(); }));
  bool rebound = false;
  controller->setLastPortsSession([&] { rebound = true; });
  ASSERT_TRUE(waitUntil([&] { return rebound; }));
  EXPECT_EQ(curlThrough(port.toInt(), target()), std::optional<std::string>(kTargetBody));

  // Freeing the port ends it in the engine and in the table.
  controller->freePort(port);
  ASSERT_TRUE(waitUntil([&] {
    const PortForwardModel* now = rowOf(controller->portForwardList.value(), port);
    return now == nullptr || !now->isUsed();
  }));
  EXPECT_FALSE(curlThrough(port.toInt(), target()).has_value());
}

TEST_F(ControllerMainRoad, UnreachableEngineIsTriedOnceMoreOnLoopbackThenGivesUp) {
  auto* controller = InstanceRegistry::global().find<HomePageController>();
  HomePageController::delays().bindRetryMs = 50;
  controller->localAddress = "127.0.0.1";
  // Nobody signed in: nothing listens on the control port.
  LineModel line;
  line.ip = "203.0.113.9";
  line.sn = "sn";
  line.server = "server";
  std::optional<bool> bound;
  controller->MiansetPortSession("50001", SetPortType::fromProxyList, std::nullopt, line,
                                 std::nullopt, {.isLoading = true},
                                 [&](bool ok) { bound = ok; });
  ASSERT_TRUE(waitUntil([&] { return bound.has_value(); }));
  EXPECT_FALSE(*bound);
  EXPECT_EQ(overlay_.errors.size(), 2) << "the first attempt and its one repeat";
}

}  // namespace
}  // namespace kiv::ui
