// The main road through the screens, against the real engine and the
// stand-in: a right press on a line of the list opens its port menu, the
// chosen port is bound, and curl reaches the stand-in's target through it.
// Engine calls keep going to the address the engine was started with when
// the local-address menu shows another one.
#include <QApplication>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>

#include "app/my_app.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxyList_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_pane.h"
#include "pages/home/view/home_page.h"
#include "support/linked_engine_fixture.h"
#include "support/qstring_printer.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

using test::waitUntil;

std::optional<std::string> curlThrough(const QString& port, const std::string& target) {
  return curl({"--socks5-hostname", "127.0.0.1:" + port.toStdString(), target});
}

bool isBound(HomePageController* controller, const QString& port) {
  for (const PortForwardModel& row : controller->portForwardList.value()) {
    if (row.port == port) return row.isUsed();
  }
  return false;
}

class LinePortBindingTest : public LinkedEngineTest {
 protected:
  void SetUp() override {
    LinkedEngineTest::SetUp();
    ASSERT_TRUE(store_.isValid());
    root_ = std::make_unique<MyApp>(
        AppOptions{.hub = &hub_, .settingsFile = store_.path() + "/settings.ini", .ports = ports_});
    // One local port, free on this machine, and a stored sign-in.
    port_ = QString::number(test::freeTcpPort());
    LocalStorage& storage = root_->services().storage;
    storage.saveBeginPort(port_);
    storage.savePortNum("1");
    std::optional<LoginModel> login;
    root_->services().repository.login("alice@example.com", "secret-pw", {},
                                       [&](const LoginModel& m) { login = m; });
    ASSERT_TRUE(waitUntil([&] { return login.has_value(); }));
    storage.saveLoginModel(*login);
    storage.saveIsLogin(true);

    root_->resize(1200, 720);
    root_->build(englishLocale());
    controller_ = root_->homePage()->controller();
    pane_ = new IspProxyPane(controller_, root_->homePage());
    pane_->setGeometry(200, 64, 1000, 656);
    root_->show();
    ASSERT_TRUE(waitUntil([&] { return engineAnswers(); }, 30000)) << "sign-in starts the engine";
    ASSERT_TRUE(waitUntil([&] { return table()->model() && table()->model()->rowCount() > 0; }));
  }

  void TearDown() override {
    root_.reset();
    LinkedEngineTest::TearDown();
  }

  QTableView* table() const { return pane_->lineList()->table(); }

  // Right press on the first row, then the port in its submenu, as a user
  // picks it.
  void bindFirstRowThroughTheMenu() {
    const QPoint row = table()->visualRect(table()->model()->index(0, 2)).center();
    QTest::mousePress(table()->viewport(), Qt::RightButton, {}, row);
    ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    auto* ports = menu->findChild<QMenu*>("ContextSubmenu");
    ASSERT_NE(ports, nullptr);
    ASSERT_EQ(ports->actions().size(), 1);
    QAction* port = ports->actions().front();
    EXPECT_EQ(port->text(), port_ + "(free)");
    port->trigger();
    menu->close();
    QTest::mouseRelease(table()->viewport(), Qt::RightButton, {}, row);
    ASSERT_TRUE(waitUntil([&] { return isBound(controller_, port_); }));
  }

  QTemporaryDir store_;
  std::unique_ptr<MyApp> root_;
  HomePageController* controller_ = nullptr;
  IspProxyPane* pane_ = nullptr;
  QString port_;
};

TEST_F(LinePortBindingTest, APortChosenFromTheRowMenuCarriesCurlToTheTarget) {
  const LineModel line = controller_->lineList.at(0);
  bindFirstRowThroughTheMenu();
  EXPECT_EQ(curlThrough(port_, target()), std::optional<std::string>(kTargetBody));
  EXPECT_EQ(controller_->todayList.value().front().ip, line.ip);
}

TEST_F(LinePortBindingTest, AChangedLocalAddressStillBindsAndFreesThroughTheEngine) {
  // Nothing listens on the address the menu now shows.
  const QString elsewhere = QString::fromStdString(test::uniqueLoopbackAddress());
  controller_->chooseLocalAddress(elsewhere);
  ASSERT_EQ(controller_->localAddress.value(), elsewhere);

  bindFirstRowThroughTheMenu();
  EXPECT_EQ(curlThrough(port_, target()), std::optional<std::string>(kTargetBody));

  controller_->freePort(port_);
  ASSERT_TRUE(waitUntil([&] { return !isBound(controller_, port_); }));
  EXPECT_FALSE(curlThrough(port_, target()).has_value()) << "the engine freed the port";
}

}  // namespace
}  // namespace kiv::ui
