// The engine's control API as the user interface calls it, against the real
// engine started through the host's channel handler: bind a line, check the
// port through it, free it and free every port; and the loopback repeat of a
// binding, once and only once.
#include "http/engine_control_client.h"

#include <QTcpServer>
#include <QTcpSocket>

#include "http/request_repository.h"
#include "pages/home/controller/bind_form.h"
#include "support/linked_engine_fixture.h"
#include "support/qstring_printer.h"
#include "utils/crypto_utils.h"
#include "utils/local_storage.h"
#include "utils/public_methods.h"

namespace kiv::ui {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

class EngineControl : public LinkedEngineTest {
 protected:
  EngineControlClient& engine() { return services_.services().engine; }
  LocalStorage& storage() { return services_.storage(); }

  // Signs in, starts the engine on 127.0.0.1 and fetches one line to bind.
  void startEngineWithALine() {
    std::optional<LoginModel> login;
    services_.services().repository.login("alice@example.com", "secret-pw", {},
                                          [&](const LoginModel& m) { login = m; });
    ASSERT_TRUE(waitUntil([&] { return login.has_value(); }));
    storage().saveLoginModel(*login);
    user_ = login->info->username;

    std::optional<std::optional<channels::ChannelError>> started;
    services_.services().channel.startProxy(
        {.effectiveTime = 86400,
         .innerIp = "127.0.0.1",
         .password = CryptoUtils::tavroskDecrypto(login->info->pwd),
         .portNum = 10,
         .startPort = test::freeTcpPortRange(10),
         .userBalanceIpT = 1000,
         .username = user_,
         .uuid = getUUID(storage(), services_.device)},
        [&](const auto& error) { started = error; });
    ASSERT_TRUE(waitUntil([&] { return started.has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return engineAnswers(); }, 30000));
    engine().setHost("127.0.0.1");

    std::optional<QList<LineModel>> lines;
    services_.services().repository.SgetLineListRequest(
        {.user = CryptoUtils::tavroskEncrypto(user_), .pwd = login->info->pwd, .num = 1}, {}, false,
        {}, [&](const auto& l) { lines = l; });
    ASSERT_TRUE(waitUntil([&] { return lines.has_value(); }));
    ASSERT_EQ(lines->size(), 1);
    line_ = lines->first();
  }

  struct BindOutcome {
    QList<bool> failures;  // willRepeat of each transport failure
    std::optional<EngineAnswer> answer;
    bool fromRepeat = false;
  };
  // The outcome is filled in as the callbacks run, also after the return.
  std::shared_ptr<BindOutcome> bind(const QString& port, bool waitForAnswer = true) {
    auto outcome = std::make_shared<BindOutcome>();
    const BindForm form =
        buildBindForm({.line = line_}, port, user_, getUUID(storage(), services_.device), true);
    engine().setPortSession(
        form.fields,
        {.failed = [outcome](int, const QString&,
                             bool willRepeat) { outcome->failures.append(willRepeat); },
         .answered =
             [outcome](const EngineAnswer& answer, bool fromRepeat) {
               outcome->answer = answer;
               outcome->fromRepeat = fromRepeat;
             }});
    if (waitForAnswer) {
      EXPECT_TRUE(waitUntil([&] { return outcome->answer.has_value(); }));
    }
    return outcome;
  }

  std::optional<std::string> through(const QString& port) {
    return curl({"--socks5-hostname", "127.0.0.1:" + port.toStdString(), target()});
  }

  QString user_;
  LineModel line_;
};

TEST_F(EngineControl, BindCheckFreeAndFreeAll) {
  startEngineWithALine();
  const QString port = QString::number(test::freeTcpPort());
  const auto bound = bind(port);
  ASSERT_TRUE(bound->answer->isReadable()) << "the enciphered envelope is deciphered";
  EXPECT_TRUE(bound->answer->isSuccess()) << bound->answer->message().toStdString();
  EXPECT_EQ((*bound->answer->envelope)["data"]["bind_port"], port.toInt());
  EXPECT_TRUE(bound->failures.isEmpty());
  EXPECT_FALSE(bound->fromRepeat);
  EXPECT_EQ(through(port), std::optional<std::string>(kTargetBody));

  // The port check fetches the address through the bound port.
  std::optional<Json> body;
  std::optional<int> failed;
  engine().checkPortStatus(
      QString::fromStdString(target()), port, [&](int code, const QString&) { failed = code; },
      [&](const Json& data) { body = data; });
  ASSERT_TRUE(waitUntil([&] { return body || failed; }));
  EXPECT_FALSE(failed.has_value());

  std::optional<EngineAnswer> freed;
  engine().delPortSession(port, {}, [&](const EngineAnswer& a) { freed = a; });
  ASSERT_TRUE(waitUntil([&] { return freed.has_value(); }));
  EXPECT_TRUE(freed->isSuccess());
  EXPECT_FALSE(through(port).has_value());

  // A check through a port that serves nothing is the engine's code 1.
  failed.reset();
  body.reset();
  engine().checkPortStatus(
      QString::fromStdString(target()), port, [&](int code, const QString&) { failed = code; },
      [&](const Json& data) { body = data; });
  ASSERT_TRUE(waitUntil([&] { return body || failed; }));
  EXPECT_EQ(failed, 1);
  EXPECT_TRUE(effects_.errors.isEmpty()) << "the check shows no overlay";

  const QString other = QString::number(test::freeTcpPort());
  ASSERT_TRUE(bind(other)->answer->isSuccess());
  std::optional<EngineAnswer> all;
  engine().freedProxyPort({}, [&](const EngineAnswer& a) { all = a; });
  ASSERT_TRUE(waitUntil([&] { return all.has_value(); }));
  EXPECT_TRUE(all->isSuccess());
  EXPECT_FALSE(through(other).has_value());
}

TEST_F(EngineControl, UnreachableAddressIsRepeatedOnLoopbackOnce) {
  startEngineWithALine();
  engine().setRepeatDelay(50ms);
  // Nothing listens on this loopback address; the engine listens on 127.0.0.1.
  engine().setHost(QString::fromStdString(test::uniqueLoopbackAddress()));
  const QString port = QString::number(test::freeTcpPort());
  const auto bound = bind(port);
  EXPECT_EQ(bound->failures, QList<bool>{true}) << "one failure, then the repeat";
  EXPECT_TRUE(bound->fromRepeat);
  EXPECT_TRUE(bound->answer->isSuccess());
  EXPECT_EQ(through(port), std::optional<std::string>(kTargetBody));
}

TEST_F(EngineControl, NoEngineGivesTwoFailuresAndNoThirdAttempt) {
  engine().setRepeatDelay(50ms);
  engine().setHost(QString::fromStdString(test::uniqueLoopbackAddress()));
  const auto bound = bind("50001", false);
  ASSERT_TRUE(waitUntil([&] { return bound->failures.size() == 2; }));
  EXPECT_EQ(bound->failures, (QList<bool>{true, false}));
  QTest::qWait(300);
  EXPECT_EQ(bound->failures.size(), 2) << "the repeat's failure is final";
  EXPECT_FALSE(bound->answer.has_value());
}

// A binding that reached an engine which then went silent may have been
// bound and charged there: it is never sent again on loopback.
TEST_F(EngineControl, ABindingThatReachedTheEngineIsNeverRepeated) {
  startEngineWithALine();
  engine().setRepeatDelay(50ms);
  // On the LAN address "an engine" reads the request, then drops the connection.
  const QString lanAddress = QString::fromStdString(test::uniqueLoopbackAddress());
  QTcpServer dropping;
  ASSERT_TRUE(dropping.listen(QHostAddress(lanAddress), quint16(ports_.apiPort)));
  QObject::connect(&dropping, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = dropping.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
        socket->readAll();
        socket->abort();
      });
    }
  });
  engine().setHost(lanAddress);
  const QString port = QString::number(test::freeTcpPort());
  const auto bound = bind(port, false);
  ASSERT_TRUE(waitUntil([&] { return !bound->failures.isEmpty(); }));
  EXPECT_EQ(bound->failures, QList<bool>{false}) << "no repeat";
  QTest::qWait(300);
  EXPECT_EQ(bound->failures.size(), 1);
  EXPECT_FALSE(bound->answer.has_value());

  // The engine on loopback never heard of the binding.
  engine().setHost("127.0.0.1");
  std::optional<QList<EngineSession>> sessions;
  engine().getProxyPort({}, [&](const QList<EngineSession>& s) { sessions = s; });
  ASSERT_TRUE(waitUntil([&] { return sessions.has_value(); }));
  EXPECT_TRUE(sessions->isEmpty());
  EXPECT_FALSE(through(port).has_value());
}

// A repeat that has lost its purpose meanwhile (its session ended) is not sent.
TEST_F(EngineControl, ARepeatNoLongerWantedIsNotSent) {
  startEngineWithALine();
  engine().setRepeatDelay(200ms);
  engine().setHost(QString::fromStdString(test::uniqueLoopbackAddress()));
  const QString port = QString::number(test::freeTcpPort());
  bool wanted = true;
  QList<bool> failures;
  bool answered = false;
  const BindForm form =
      buildBindForm({.line = line_}, port, user_, getUUID(storage(), services_.device), true);
  engine().setPortSession(form.fields,
                          {.failed =
                               [&](int, const QString&, bool willRepeat) {
                                 failures.append(willRepeat);
                                 wanted = false;
                               },
                           .answered = [&](const EngineAnswer&, bool) { answered = true; },
                           .mayRepeat = [&] { return wanted; }});
  ASSERT_TRUE(waitUntil([&] { return !failures.isEmpty(); }));
  QTest::qWait(600);
  EXPECT_FALSE(answered) << "the repeat was dropped";
  EXPECT_FALSE(through(port).has_value());
}

}  // namespace
}  // namespace kiv::ui
