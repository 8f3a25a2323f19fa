// End to end through the user interface's own layers: sign in with the
// repository against the stand-in, start the linked engine through the real
// "start" channel handler, bind a line through the engine's control API with
// the controller's form, reach a loopback HTTP target through the bound port
// and the stand-in's gateway, receive the engine's UDP line report, and stop
// the engine through "close".
#include "http/request_repository.h"
#include "lib/tavrosk/tavrosk.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/stored_today_lists.h"
#include "settings/runtime_settings.h"
#include "support/linked_engine_fixture.h"
#include "support/qstring_printer.h"
#include "utils/crypto_utils.h"
#include "utils/event_bus.h"
#include "utils/local_storage.h"
#include "utils/public_methods.h"

namespace kiv::ui {
namespace {

using test::waitUntil;

class EngineLinkEndToEnd : public LinkedEngineTest {
 protected:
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
    storage().saveLoginModel(*login);
    storage().saveIsLogin(true);
    return *login;
  }

  LocalStorage& storage() { return services_.storage(); }
  QString uuid() { return getUUID(storage(), services_.device); }

  RequestRepository& repository_ = services_.services().repository;
  SocketUDPUtils& udp_ = services_.services().udp;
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
  std::optional<EngineStartAnswer> started;
  services_.services().channel.startProxy({.effectiveTime = 86400,
                                           .innerIp = "127.0.0.1",
                                           .password = password,
                                           .portNum = 10,
                                           .startPort = firstPort,
                                           .userBalanceIpT = *balance,
                                           .username = user,
                                           .uuid = uuid()},
                                          [&](const EngineStartAnswer& a) { started = a; });
  ASSERT_TRUE(waitUntil([&] { return started.has_value(); }));
  ASSERT_FALSE(started->error.has_value()) << started->error->message.toStdString();
  ASSERT_GT(started->reportPort, 0) << "the host names where the engine's reports come from";
  // The stored lists take the reported lines and the port table their
  // ports, as in the window.
  StoredTodayLists storedToday(services_.storage());
  const QProperty<QString> localAddress{QStringLiteral("127.0.0.1")};
  PortBindings ports(services_.services(), storedToday, localAddress, nullptr);
  QObject::connect(
      &udp_, &SocketUDPUtils::linesReported, &ports,
      [&storedToday](const QList<TodayListModel>& lines) { storedToday.addReportedLines(lines); });
  QObject::connect(&udp_, &SocketUDPUtils::linesWithPortsReported, &ports,
                   &PortBindings::bindReportedLines);
  udp_.acceptReportsFrom(started->reportPort);
  udp_.waitUDPMsg();
  ASSERT_TRUE(udp_.isListening());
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
                  {"session_id", CryptoUtils::md5String(plainSerial + uuid()).toStdString()},
                  {"region", line.server_region.value_or("").toStdString()},
                  {"check_type", "0"},
                  {"operator", line.operatorName.value_or("").toStdString()},
                  {"pool_tag", line.poolTag.value_or("").toStdString()}};
  std::optional<Json> answer;
  services_.http().request(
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
  const std::string target = this->target();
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
  services_.services().events.subscribe<ApiHistoryListEvent>(
      &context, [&](const ApiHistoryListEvent&) { ++events; });
  const int extracted = test::freeTcpPortRange(2);
  const auto links = curl({"http://127.0.0.1:" + std::to_string(ports_.apiPort) +
                           "/api/batch_get_ip?num=2&country=US&port=" + std::to_string(extracted)});
  ASSERT_TRUE(links.has_value());
  ASSERT_TRUE(waitUntil([&] { return events >= 1 && !udp_.isSavingUdpItems(); }, 30000));
  const auto apiToday = storage().getAPITodayList().value_or(QList<TodayListModel>());
  ASSERT_EQ(apiToday.size(), 2);
  QStringList boundPorts;
  for (const auto& row : storage().getPortForwardList()) {
    if (row.isUsed()) boundPorts.append(row.port);
  }
  boundPorts.sort();
  EXPECT_EQ(boundPorts, (QStringList{QString::number(extracted), QString::number(extracted + 1)}));
  EXPECT_TRUE(effects_.errors.isEmpty()) << effects_.errors.join('\n').toStdString();
}

}  // namespace
}  // namespace kiv::ui
