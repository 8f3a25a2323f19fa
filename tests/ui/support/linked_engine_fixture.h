#pragma once

// The real engine behind the host's "s5_proxy_plugin" channel handler, and
// the stand-in provider on loopback with its gateway on a loopback address of
// its own and a target page to reach through bound ports.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "channels/channel_hub.h"
#include "host/linked_engine.h"
#include "host/s5_proxy_plugin.h"
#include "http/engine_control_client.h"
#include "http/http_request.h"
#include "plugin/s5_proxy_plugin.h"
#include "standin_provider.h"
#include "support/ports.h"
#include "support/process.h"
#include "test_services.h"
#include "utils/socket_udp_utils.h"

namespace kiv::ui {

inline constexpr char kTargetBody[] = "reached the loopback target";

// curl without any proxy from the environment; its output, or none.
inline std::optional<std::string> curl(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"curl", "-s", "-S", "-m", "10"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const auto result = test::runProcess(argv, std::chrono::seconds(15), {},
                                       {"http_proxy=", "https_proxy=", "HTTP_PROXY=",
                                        "HTTPS_PROXY=", "ALL_PROXY=", "all_proxy=", "no_proxy="});
  if (result.exitCode != 0) return std::nullopt;
  return result.out;
}

// `target` fetched through the SOCKS5 proxy on 127.0.0.1:`port`.
inline std::optional<std::string> curlThrough(const QString& port, const std::string& target) {
  return curl({"--socks5-hostname", "127.0.0.1:" + port.toStdString(), target});
}

class LinkedEngineTest : public ::testing::Test {
 protected:
  LinkedEngineTest() : LinkedEngineTest(std::vector<standin::ServiceAddress>{}) {}
  // With the stand-in's static-IP hosts, which the account's static IPs name.
  explicit LinkedEngineTest(std::vector<standin::ServiceAddress> staticHosts)
      : gatewayHost_(test::uniqueLoopbackAddress()),
        provider_(providerOptions(gatewayHost_, std::move(staticHosts)),
                  [](standin::Standin& s) {
                    s.accountRoutes().add("GET", "/e2e/target", [](const standin::HttpRequest&) {
                      return answerWith(standin::HttpReply::text(kTargetBody));
                    });
                  }),
        ports_{.apiPort = test::freeTcpPort(), .udpPort = test::freeUdpPort()},
        services_({.hub = &hub_, .ports = ports_}) {}

  void SetUp() override {
    ASSERT_TRUE(workDir_.isValid());
    // The engine writes the user's today-list file into the working folder.
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(workDir_.path());
    ::setenv("KIV_GATEWAY_HOST", gatewayHost_.c_str(), 1);

    hostPlugin_ = std::make_unique<host::S5ProxyPlugin>(std::make_shared<host::LinkedEngine>());
    hostPlugin_->registerOn(hub_);
  }

  void TearDown() override {
    services_.services().udp.onSocketDone();
    bool closed = false;
    services_.services().channel.closeProxy([&](const auto&) { closed = true; });
    EXPECT_TRUE(test::waitUntil([&] { return closed; }));
    EXPECT_TRUE(test::waitUntil([&] { return !engineAnswers(); }, 30000))
        << "close stops the engine";
    hostPlugin_.reset();  // waits for the queued engine calls
    QDir::setCurrent(previousDir_);
    ::unsetenv("KIV_GATEWAY_HOST");
  }

  QString engineBase() const { return QStringLiteral("http://127.0.0.1:%1").arg(ports_.apiPort); }

  // Posts to the engine's control API; whether an answer came.
  bool postToEngine(const QString& path, const Json& form = Json::object()) {
    std::optional<bool> answered;
    services_.http().request(
        path, form, engineBase(), [&](int, const QString&) { answered = false; },
        [&](const Json&) { answered = true; });
    (void)QTest::qWaitFor([&] { return answered.has_value(); }, 10000);
    return answered.value_or(false);
  }
  // Whether the engine's control API answers now.
  bool engineAnswers() { return postToEngine("/api/check_local"); }
  // The engine answers and the window took its start's answer: only then
  // does the window send it bindings.
  bool engineServes(Services& window) { return window.engine.isEngineServing() && engineAnswers(); }
  bool engineServes() { return engineServes(services_.services()); }

  // A control client of the test's own on 127.0.0.1: it asks the engine
  // whatever the window thinks of it (after a sign-out the window sends
  // nothing more).
  EngineControlClient& probe() {
    if (!probe_) {
      probe_ = std::make_unique<EngineControlClient>(services_.request(), ports_.apiPort);
      probe_->setHost(QStringLiteral("127.0.0.1"));
    }
    return *probe_;
  }

  // The stand-in's target page, to be reached through a bound port.
  std::string target() { return provider_.standin().accountApiUrl() + "/e2e/target"; }

  std::string gatewayHost_;
  test::StandinProvider provider_;
  QTemporaryDir workDir_;
  QString previousDir_;
  channels::ChannelHub hub_;
  std::unique_ptr<host::S5ProxyPlugin> hostPlugin_;
  EnginePorts ports_;
  test::TestServices services_;
  std::unique_ptr<EngineControlClient> probe_;
  test::EffectsRecorder& effects_ = services_.effects;

 private:
  static standin::awaitable<standin::HttpReply> answerWith(standin::HttpReply reply) {
    co_return reply;
  }
  static standin::StandinOptions providerOptions(const std::string& gatewayHost,
                                                 std::vector<standin::ServiceAddress> staticHosts) {
    auto options = test::StandinProvider::defaultOptions();
    options.gateways = {{gatewayHost, standin::kGatewayPort}};
    options.staticHosts = std::move(staticHosts);
    return options;
  }
};

}  // namespace kiv::ui
