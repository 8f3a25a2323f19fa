// The main road from the home controller down: sign in, which starts the
// real engine through the host's channel handler; the line list arrives; a
// line is bound to a local port; curl reaches a loopback target through it;
// the stored row is bound again after the engine lost its sessions; and the
// port is freed.
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>

#include "common/instance_registry.h"
#include "initial_binding.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/binding_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/stored_port_table.h"
#include "support/linked_engine_fixture.h"
#include "support/qstring_printer.h"
#include "support/today_list_probe.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

using test::waitUntil;

const PortForwardModel* rowOf(const QList<PortForwardModel>& rows, const QString& port) {
  for (const auto& row : rows) {
    if (row.port == port) return &row;
  }
  return nullptr;
}

class ControllerMainRoad : public LinkedEngineTest {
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

  InstanceRegistry registry_;
};

TEST_F(ControllerMainRoad, SignInBindProxyRebindAndFree) {
  auto* controller = registry_.find<HomePageController>();
  // The local-address menu's loopback choice: the engine listens there.
  controller->localAddress = "127.0.0.1";
  controller->dialogFields.loginEmailController.setText("alice@example.com");
  controller->dialogFields.loginPasswordController.setText("secret-pw");
  bool signedIn = false;
  controller->account->login([&] { signedIn = true; });
  ASSERT_TRUE(waitUntil([&] { return signedIn; }));
  ASSERT_TRUE(waitUntil([&] { return engineServes(); }, 30000)) << "sign-in starts the engine";
  ASSERT_TRUE(waitUntil([&] { return !controller->lines->lineList().value().isEmpty(); }));
  ASSERT_TRUE(waitUntil([&] { return controller->account->ipBalance().value() > 0; }));

  // Bind the first line as the line list's port menu does.
  const LineModel line = controller->lines->lineList().value().first();
  const QString port = QString::number(test::freeTcpPort());
  std::optional<bool> bound;
  controller->binding->MiansetPortSession(port, SetPortType::fromProxyList, std::nullopt, line,
                                          std::nullopt, {.isLoading = true},
                                          [&](bool ok) { bound = ok; });
  ASSERT_TRUE(waitUntil([&] { return bound.has_value(); }));
  ASSERT_TRUE(*bound) << effects_.errors.join('\n').toStdString();
  const PortForwardModel* row = rowOf(controller->portBindings->portForwardList().value(), port);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->type, kPortFromLine);
  EXPECT_EQ(row->bindIP, line.ip);
  ASSERT_FALSE(today_probe::shown(*controller).isEmpty());
  EXPECT_EQ(today_probe::shown(*controller).front().ip, line.ip);
  EXPECT_EQ(today_probe::shown(*controller).front().BindPort, port);
  EXPECT_EQ(services_.storage().getTodayList().value_or(QList<TodayListModel>()).value(0).ip,
            line.ip);
  EXPECT_EQ(curlThrough(port, target()), std::optional<std::string>(kTargetBody));

  // The engine loses its sessions (as after a restart); the stored row is
  // bound again silently.
  ASSERT_TRUE(postToEngine("/api/freed_proxy_port"));
  ASSERT_TRUE(waitUntil([&] { return !curlThrough(port, target()).has_value(); }));
  bool rebound = false;
  controller->binding->setLastPortsSession([&] { rebound = true; });
  ASSERT_TRUE(waitUntil([&] { return rebound; }));
  EXPECT_EQ(curlThrough(port, target()), std::optional<std::string>(kTargetBody));

  // Freeing the port ends it in the engine and in the table.
  controller->portBindings->freePort(port);
  ASSERT_TRUE(waitUntil([&] {
    const PortForwardModel* now = rowOf(controller->portBindings->portForwardList().value(), port);
    return now == nullptr || !now->isUsed();
  }));
  EXPECT_FALSE(curlThrough(port, target()).has_value());
}

TEST_F(ControllerMainRoad, UnreachableEngineIsTriedOnceMoreOnLoopbackThenGivesUp) {
  auto* controller = registry_.find<HomePageController>();
  services_.services().engine.setRepeatDelay(std::chrono::milliseconds(50));
  controller->localAddress = "127.0.0.1";
  // The window believes its engine serves, but nothing listens on the
  // control port (an engine that died).
  services_.services().engine.setEngineServing();
  LineModel line;
  line.ip = "203.0.113.9";
  line.sn = "sn";
  line.server = "server";
  std::optional<bool> bound;
  controller->binding->MiansetPortSession("50001", SetPortType::fromProxyList, std::nullopt, line,
                                          std::nullopt, {.isLoading = true},
                                          [&](bool ok) { bound = ok; });
  ASSERT_TRUE(waitUntil([&] { return bound.has_value(); }));
  EXPECT_FALSE(*bound);
  EXPECT_EQ(effects_.errors.size(), 2) << "the first attempt and its one repeat";
}

// Another program holds the control port: the engine does not start, the
// window says so once with the cause, and nothing is sent to whoever
// listens there, neither the stored rows nor a new binding.
TEST_F(ControllerMainRoad, AControlPortTakenAtStartIsToldOnceAndGetsNothing) {
  QTcpServer squatter;
  ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, quint16(ports_.apiPort)));
  int reached = 0;
  QObject::connect(&squatter, &QTcpServer::newConnection, [&] { ++reached; });
  auto* controller = registry_.find<HomePageController>();
  controller->localAddress = "127.0.0.1";
  const int port = test::freeTcpPort();
  StoredPortTable(services_.storage(), services_.clock)
      .updatePortForwardList(kPortFromLine, QString::number(port), "10.0.0.1", "Dallas", "US",
                             PortBinding{.lineModel = LineModel{
                                             .ip = "10.0.0.1",
                                             .sn = "sn",
                                             .server = "server",
                                         }});
  controller->dialogFields.loginEmailController.setText("alice@example.com");
  controller->dialogFields.loginPasswordController.setText("secret-pw");
  controller->account->login();
  const auto told = [&] {
    return effects_.errors.filter("The local proxy could not start: ").size();
  };
  ASSERT_TRUE(waitUntil([&] { return told() > 0; }, 30000));
  EXPECT_EQ(told(), 1);
  EXPECT_TRUE(effects_.errors.filter("The local proxy could not start: ")
                  .front()
                  .contains(QString::number(ports_.apiPort)))
      << effects_.errors.join('\n').toStdString();
  EXPECT_FALSE(controller->account->isProxyStarted());

  std::optional<bool> bound;
  ASSERT_TRUE(waitUntil([&] { return !controller->lines->lineList().value().isEmpty(); }));
  controller->binding->MiansetPortSession(QString::number(port + 1), SetPortType::fromProxyList,
                                          std::nullopt, controller->lines->lineList().at(0),
                                          std::nullopt, {.isLoading = true},
                                          [&](bool ok) { bound = ok; });
  ASSERT_TRUE(waitUntil([&] { return bound.has_value(); }));
  EXPECT_FALSE(*bound);
  EXPECT_EQ(reached, 0) << "nothing went to the control port";
  EXPECT_FALSE(squatter.hasPendingConnections());
  const auto rows = services_.storage().getPortForwardList();
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const PortForwardModel& row) {
    return row.port == QString::number(port) && row.isUsed();
  })) << "the stored row stays for an engine that serves";
}

// A port another program holds: the customer reads the occupied-port
// words, not the engine's text, and no row is bound.
TEST_F(ControllerMainRoad, APortThatCannotListenIsToldAsOccupied) {
  auto* controller = registry_.find<HomePageController>();
  controller->localAddress = "127.0.0.1";
  controller->dialogFields.loginEmailController.setText("alice@example.com");
  controller->dialogFields.loginPasswordController.setText("secret-pw");
  controller->account->login();
  ASSERT_TRUE(waitUntil([&] { return engineServes(); }, 30000));
  ASSERT_TRUE(waitUntil([&] { return !controller->lines->lineList().value().isEmpty(); }));
  QTcpServer holder;
  ASSERT_TRUE(holder.listen(QHostAddress::AnyIPv4, quint16(test::freeTcpPort())));
  const QString port = QString::number(holder.serverPort());

  std::optional<bool> bound;
  controller->binding->MiansetPortSession(port, SetPortType::fromProxyList, std::nullopt,
                                          controller->lines->lineList().at(0), std::nullopt,
                                          {.isLoading = true}, [&](bool ok) { bound = ok; });
  ASSERT_TRUE(waitUntil([&] { return bound.has_value(); }));
  EXPECT_FALSE(*bound);
  EXPECT_TRUE(
      effects_.toastsOf(ToastKind::Info)
          .contains("The port you entered is occupied, please change another port to input!"))
      << effects_.toasts.join('\n').toStdString();
  const PortForwardModel* row = rowOf(controller->portBindings->portForwardList().value(), port);
  EXPECT_TRUE(row == nullptr || !row->isUsed());
}

// Answers the engine's control requests only when told: a stand-in for an
// engine whose answer is still on its way.
class HeldEngineAnswers {
 public:
  explicit HeldEngineAnswers(int port) {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, quint16(port)));
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
          received_[socket] += socket->readAll();
          if (!received_[socket].contains("\r\n\r\n") || waiting_.contains(socket)) return;
          waiting_.append(socket);
          ++requestsSeen_;
        });
      }
    });
  }
  // Requests whose head has arrived.
  int requestsSeen() const { return requestsSeen_; }
  // Answers the oldest request waiting with these sessions.
  void answer(const Json& sessions) {
    QTcpSocket* socket = waiting_.takeFirst();
    const QByteArray body =
        QByteArray::fromStdString(Json{{"code", 0}, {"data", sessions}, {"msg", "success"}}.dump());
    socket->write(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
        "Content-Length: " +
        QByteArray::number(body.size()) + "\r\n\r\n" + body);
    socket->disconnectFromHost();
  }

 private:
  QTcpServer server_;
  QMap<QTcpSocket*, QByteArray> received_;
  QList<QTcpSocket*> waiting_;
  int requestsSeen_ = 0;
};

// The engine freed every port, and while its sessions were being read the
// row was bound again (the rebind such a free starts): the sessions read
// may predate that binding, so they free nothing; a second read decides.
TEST_F(ControllerMainRoad, ARowBoundWhileTheEnginesSessionsAreReadStaysBound) {
  HeldEngineAnswers engine(ports_.apiPort);
  auto* controller = registry_.find<HomePageController>();
  services_.services().engine.setEngineServing();
  services_.services().engine.setHost(QStringLiteral("127.0.0.1"));
  const QString port = QString::number(test::freeTcpPort());
  const RowBinding row{.type = kPortFromLine, .port = port, .ip = QStringLiteral("10.0.0.1")};
  controller->portBindings->bindRows({row});
  const auto rowUsed = [&] {
    const PortForwardModel* now = rowOf(controller->portBindings->portForwardList().value(), port);
    return now != nullptr && now->isUsed();
  };
  ASSERT_TRUE(rowUsed());

  emit services_.services().udp.enginePortsFreed({}, true);
  ASSERT_TRUE(waitUntil([&] { return engine.requestsSeen() == 1; }));
  controller->portBindings->bindRows({row});
  engine.answer(Json::array());
  ASSERT_TRUE(waitUntil([&] { return engine.requestsSeen() == 2 || !rowUsed(); }));
  EXPECT_TRUE(rowUsed()) << "a binding newer than the sessions read is not freed";

  // The second read is answered with the port held, so that it ends as an
  // engine's would.
  engine.answer(Json::array({{{"port", port.toInt()}, {"sn", "sn"}, {"client_ip", "10.0.0.1"}}}));
}

}  // namespace
}  // namespace kiv::ui
