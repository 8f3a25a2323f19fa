// End to end through the user interface's own layers: sign in with the
// repository against the stand-in, start the linked engine through the real
// "start" channel handler, bind a line through the engine's control API with
// the controller's form, reach a loopback HTTP target through the bound port
// and the stand-in's gateway, receive the engine's UDP line report, and stop
// the engine through "close".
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
#include "common/macro.h"
#include "host/linked_engine.h"
#include "host/s5_proxy_plugin.h"
#include "http/http_request.h"
#include "http/request_repository.h"
#include "lib/tavrosk/tavrosk.h"
#include "plugin/s5_proxy_plugin.h"
#include "settings/runtime_settings.h"
#include "support/overlay_recorder.h"
#include "support/ports.h"
#include "support/process.h"
#include "support/qstring_printer.h"
#include "support/standin_provider.h"
#include "utils/crypto_utils.h"
#include "utils/event_bus.h"
#include "utils/key_value_store.h"
#include "utils/local_storage.h"
#include "utils/public_methods.h"
#include "utils/socket_udp_utils.h"

namespace kiv::ui {
namespace {

using test::waitUntil;

constexpr char kTargetBody[] = "reached the loopback target";

standin::awaitable<standin::HttpReply> answerWith(standin::HttpReply reply) { co_return reply; }

standin::StandinOptions providerOptions(const std::string& gatewayHost) {
  auto options = test::StandinProvider::defaultOptions();
  options.gateways = {{gatewayHost, standin::kGatewayPort}};
  return options;
}

// curl without any proxy from the environment; its output, or none.
std::optional<std::string> curl(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"curl", "-s", "-S", "-m", "10"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const auto result = test::runProcess(argv, std::chrono::seconds(15), {},
                                       {"http_proxy=", "https_proxy=", "HTTP_PROXY=",
                                        "HTTPS_PROXY=", "ALL_PROXY=", "all_proxy=", "no_proxy="});
  if (result.exitCode != 0) return std::nullopt;
  return result.out;
}

class EngineLinkEndToEnd : public ::testing::Test {
 protected:
  EngineLinkEndToEnd()
      : gatewayHost_(test::uniqueLoopbackAddress()),
        provider_(providerOptions(gatewayHost_), [](standin::Standin& s) {
          s.accountRoutes().add("GET", "/e2e/target", [](const standin::HttpRequest&) {
            return answerWith(standin::HttpReply::text(kTargetBody));
          });
        }) {}

  void SetUp() override {
    ASSERT_TRUE(store_.isValid());
    ASSERT_TRUE(workDir_.isValid());
    KeyValueStore::useSharedFile(store_.path() + "/settings.ini");
    // The engine writes the user's today-list file into the working folder.
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(workDir_.path());
    ::setenv("KIV_GATEWAY_HOST", gatewayHost_.c_str(), 1);

    setHostChannelHub(&hub_);
    hostPlugin_ = std::make_unique<host::S5ProxyPlugin>(std::make_shared<host::LinkedEngine>());
    hostPlugin_->registerOn(hub_);
    ports_ = {.apiPort = test::freeTcpPort(), .udpPort = test::freeUdpPort()};
    S5ProxyPlugin::setEnginePorts(ports_);
    SocketUDPUtils::instance().setPort(ports_.udpPort);
  }

  void TearDown() override {
    SocketUDPUtils::instance().onSocketDone();
    bool closed = false;
    S5ProxyPlugin::closeProxy([&](const auto&) { closed = true; });
    EXPECT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_TRUE(waitUntil([&] { return !engineAnswers(); }, 30000)) << "close stops the engine";
    hostPlugin_.reset();  // waits for the queued engine calls
    setHostChannelHub(nullptr);
    S5ProxyPlugin::setEnginePorts({});
    QDir::setCurrent(previousDir_);
    ::unsetenv("KIV_GATEWAY_HOST");
  }

  QString engineBase() const { return QStringLiteral("http://127.0.0.1:%1").arg(ports_.apiPort); }

  // Whether the engine's control API answers "/api/check_local" now.
  bool engineAnswers() {
    std::optional<bool> answered;
    HttpRequest::request(
        "/api/check_local", Json::object(), engineBase(),
        [&](int, const QString&) { answered = false; }, [&](const Json&) { answered = true; });
    (void)QTest::qWaitFor([&] { return answered.has_value(); }, 10000);
    return answered.value_or(false);
  }

  LoginModel signIn() {
    std::optional<LoginModel> login;
    std::optional<std::pair<int, QString>> failure;
    repository_.login(
        "alice@example.com", "secret-pw",
        [&](int code, const QString& message) {
          failure = {code, message};
        },
        [&](const LoginModel& model) { login = model; });
    EXPECT_TRUE(waitUntil([&] { return login || failure; }));
    if (!login) {
      ADD_FAILURE() << "sign-in failed: "
                    << (failure ? failure->second.toStdString() : "no answer");
      return {};
    }
    saveLoginModel(*login);
    saveIsLogin(true);
    return *login;
  }

  std::string gatewayHost_;
  test::StandinProvider provider_;
  QTemporaryDir store_;
  QTemporaryDir workDir_;
  QString previousDir_;
  channels::ChannelHub hub_;
  std::unique_ptr<host::S5ProxyPlugin> hostPlugin_;
  EnginePorts ports_;
  test::OverlayRecorder overlay_;
  RequestRepository repository_;
};

TEST_F(EngineLinkEndToEnd, SignInStartBindProxyReportAndStop) {
  // Sign in; the stored password is the provider's enciphered form.
  const LoginModel login = signIn();
  ASSERT_TRUE(login.info.has_value());
  ASSERT_TRUE(login.session_id.has_value());
  const QString user = login.info->username;
  const QString password = CryptoUtils::tavroskDecrypto(login.info->pwd);
  EXPECT_EQ(password, "secret-pw");

  std::optional<int> balance;
  repository_.getIpsNumberRequest({}, false, {}, [&](int n) { balance = n; });
  ASSERT_TRUE(waitUntil([&] { return balance.has_value(); }));
  EXPECT_EQ(*balance, 1000);

  // Start the engine through the host's real channel handler.
  const int firstPort = test::freeTcpPortRange(10);
  std::optional<std::optional<channels::ChannelError>> started;
  S5ProxyPlugin::startProxy({.effectiveTime = 86400,
                             .innerIp = "127.0.0.1",
                             .password = password,
                             .portNum = 10,
                             .startPort = firstPort,
                             .userBalanceIpT = *balance,
                             .username = user,
                             .uuid = getUUID()},
                            [&](const auto& error) { started = error; });
  ASSERT_TRUE(waitUntil([&] { return started.has_value(); }));
  ASSERT_FALSE(started->has_value()) << (*started)->message.toStdString();
  SocketUDPUtils::instance().waitUDPMsg();
  ASSERT_TRUE(SocketUDPUtils::instance().isListening());
  ASSERT_TRUE(waitUntil([&] { return engineAnswers(); }, 30000)) << "the control API never came up";

  // One line of the provider's pool, fetched as the controller does.
  std::optional<QList<LineModel>> lines;
  repository_.SgetLineListRequest({.user = CryptoUtils::tavroskEncrypto(user),
                                   .pwd = login.info->pwd,
                                   .country = "US",
                                   .num = 1},
                                  {}, false, {}, [&](const auto& l) { lines = l; });
  ASSERT_TRUE(waitUntil([&] { return lines.has_value(); }));
  ASSERT_EQ(lines->size(), 1);
  const LineModel line = lines->first();

  // Bind it to a port with the controller's form.
  const int port = firstPort;
  const QString plainSerial = CryptoUtils::tavroskDecrypto(line.sn);
  const QString plainServer = CryptoUtils::tavroskDecrypto(line.server);
  const Json form{{"user_session", CryptoUtils::tavroskEncrypto(user).toStdString()},
                  {"area", (line.country + "-" + line.city + "-" + line.state).toStdString()},
                  {"sn", line.sn.toStdString()},
                  {"server", CryptoUtils::tavroskEncrypto(plainServer).toStdString()},
                  {"client_ip", line.ip.toStdString()},
                  {"port", std::to_string(port)},
                  {"session_id", CryptoUtils::md5String(plainSerial + getUUID()).toStdString()},
                  {"region", line.server_region.value_or("").toStdString()},
                  {"check_type", "0"},
                  {"operator", line.operatorName.value_or("").toStdString()},
                  {"pool_tag", line.poolTag.value_or("").toStdString()}};
  std::optional<Json> answer;
  HttpRequest::request(
      "/api/set_port_session", form, engineBase(),
      [&](int code, const QString& message) {
        ADD_FAILURE() << "binding failed: " << code << " " << message.toStdString();
        answer = Json(nullptr);
      },
      [&](const Json& a) { answer = a; });
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
  ASSERT_TRUE(answer->is_string()) << "the engine enciphers its answer";
  const QString plainAnswer =
      CryptoUtils::tavroskDecrypto(QString::fromStdString(answer->get<std::string>()));
  const Json envelope = Json::parse(plainAnswer.toStdString(), nullptr, false);
  ASSERT_TRUE(envelope.is_object()) << plainAnswer.toStdString();
  EXPECT_EQ(envelope["code"], 0) << plainAnswer.toStdString();
  EXPECT_EQ(envelope["data"]["bind_port"], port);

  // A real client reaches a loopback target through the bound port and the gateway.
  const std::string target = provider_.standin().accountApiUrl() + "/e2e/target";
  const std::string proxy = "127.0.0.1:" + std::to_string(port);
  EXPECT_EQ(curl({"-x", "http://" + proxy, target}), std::optional<std::string>(kTargetBody));
  EXPECT_EQ(curl({"--socks5-hostname", proxy, target}), std::optional<std::string>(kTargetBody));
  bool gatewaySawTheSession = false;
  for (const auto& name : provider_.standin().controls().upstreamUserNames()) {
    if (name.find(plainSerial.toStdString()) != std::string::npos) gatewaySawTheSession = true;
  }
  EXPECT_TRUE(gatewaySawTheSession);

  // The engine extracts and binds two lines itself and reports them over UDP.
  int events = 0;
  QObject context;
  eventBus().subscribe<ApiHistoryListEvent>(&context,
                                            [&](const ApiHistoryListEvent&) { ++events; });
  const int extracted = test::freeTcpPortRange(2);
  const auto links = curl({"http://127.0.0.1:" + std::to_string(ports_.apiPort) +
                           "/api/batch_get_ip?num=2&country=US&port=" + std::to_string(extracted)});
  ASSERT_TRUE(links.has_value());
  ASSERT_TRUE(waitUntil([&] { return events >= 1 && !isSavingUdpItems(); }, 30000));
  const auto apiToday = getAPITodayList().value_or(QList<TodayListModel>());
  ASSERT_EQ(apiToday.size(), 2);
  QStringList boundPorts;
  for (const auto& row : getPortForwardList()) {
    if (row.isUsed()) boundPorts.append(row.port);
  }
  boundPorts.sort();
  EXPECT_EQ(boundPorts, (QStringList{QString::number(extracted), QString::number(extracted + 1)}));
  EXPECT_TRUE(overlay_.errors.isEmpty()) << overlay_.errors.join('\n').toStdString();
}

}  // namespace
}  // namespace kiv::ui
