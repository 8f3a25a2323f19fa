// The engine's notices that it freed ports (code 50 after "/api/free_port",
// code 100 after "/api/free_all_port"), against the real engine: the rows of
// the freed ports become free and the today entries lose those ports; a
// notice for a port the engine still holds frees nothing.
#include <QUdpSocket>

#include "pages/home/controller/port_bindings.h"
#include "support/qstring_printer.h"
#include "support/signed_in_engine_fixture.h"
#include "support/today_list_probe.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

using test::waitUntil;

class EngineNotices : public SignedInEngineTest {
 protected:
  void SetUp() override {
    SignedInEngineTest::SetUp();
    ASSERT_TRUE(waitUntil([&] { return services_.services().udp.isListening(); }));
  }

  bool rowBound(const QString& port) {
    for (const PortForwardModel& row : controller_->portBindings->portForwardList().value()) {
      if (row.port == port) return row.isUsed();
    }
    return false;
  }
  // Whether some today entry, shown or stored, still carries the port.
  bool todayCarries(const QString& port) {
    const auto carries = [&](const QList<TodayListModel>& list) {
      return std::any_of(list.begin(), list.end(), [&](const TodayListModel& e) {
        return e.BindPort == port || e.port == port.toInt();
      });
    };
    return carries(today_probe::shown(*controller_)) ||
           carries(services_.storage().getTodayList().value_or(QList<TodayListModel>()));
  }
};

TEST_F(EngineNotices, FreedPortsAreFreedInTheTableAndTheTodayList) {
  const QString first = bindLine(0);
  const QString second = bindLine(1);
  ASSERT_TRUE(todayCarries(first));
  ASSERT_TRUE(todayCarries(second));

  // A program using the extraction link frees the first port.
  ASSERT_TRUE(postToEngine("/api/free_port", Json{{"port", first.toStdString()}}));
  ASSERT_TRUE(waitUntil([&] { return !rowBound(first); })) << "code 50 frees the row";
  EXPECT_FALSE(todayCarries(first)) << "and its today entry has no port any more";
  EXPECT_TRUE(rowBound(second));
  EXPECT_TRUE(todayCarries(second));

  // A notice from anyone else for a port the engine still holds frees nothing.
  QUdpSocket sender;
  sender.writeDatagram(R"({"code":100,"msg":"success","data":"free all port"})",
                       QHostAddress::LocalHost, quint16(services_.services().udp.port()));
  QTest::qWait(500);
  EXPECT_TRUE(rowBound(second));
  EXPECT_TRUE(todayCarries(second));

  // The extraction link's free-all is a GET, as a browser opens it.
  ASSERT_TRUE(curl({engineBase().toStdString() + "/api/free_all_port"}).has_value());
  ASSERT_TRUE(waitUntil([&] { return !rowBound(second); })) << "code 100 frees every row";
  EXPECT_FALSE(todayCarries(second));
  EXPECT_EQ(services_.storage().getPortForwardList().size(),
            controller_->portBindings->portForwardList().value().size());
  for (const PortForwardModel& row : services_.storage().getPortForwardList()) {
    EXPECT_FALSE(row.isUsed()) << row.port.toStdString();
  }
}

}  // namespace
}  // namespace kiv::ui
