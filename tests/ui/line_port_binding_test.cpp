// The main road through the screens, against the real engine and the
// stand-in: a right press on a line of the list opens its port menu, the
// chosen port is bound, and curl reaches the stand-in's target through it.
// Engine calls keep going to the address the engine was started with when
// the local-address menu shows another one.
#include <QTableView>
#include <QTemporaryDir>

#include "app/my_app.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxyList_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_pane.h"
#include "pages/home/view/home_page.h"
#include "pages/home/view/home_page_panes.h"
#include "support/linked_root_fixture.h"
#include "support/qstring_printer.h"
#include "support/today_list_probe.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

using test::waitUntil;

bool isBound(HomePageController* controller, const QString& port) {
  for (const PortForwardModel& row : controller->portBindings->portForwardList().value()) {
    if (row.port == port) return row.isUsed();
  }
  return false;
}

class LinePortBindingTest : public LinkedRootTest {
 protected:
  void SetUp() override {
    LinkedRootTest::SetUp();
    // One local port, free on this machine, and a stored sign-in.
    port_ = QString::number(test::freeTcpPort());
    rootStorage().saveBeginPort(port_);
    rootStorage().savePortNum("1");
    buildSignedIn();
    pane_ = makeIspProxyPane(*c_, root_->homePage());
    pane_->setGeometry(200, 64, 1000, 656);
    showAndAwaitEngine();
    ASSERT_TRUE(waitUntil([&] { return table()->model() && table()->model()->rowCount() > 0; }));
  }

  QTableView* table() const { return pane_->lineList()->table(); }

  // Right press on the first row, then the port in its submenu, as a user
  // picks it.
  void bindFirstRowThroughTheMenu() {
    ASSERT_NO_FATAL_FAILURE(pickTheOnePortOfTheRowMenu(table(), 2, port_));
    ASSERT_TRUE(waitUntil([&] { return isBound(c_, port_); }));
  }

  IspProxyPane* pane_ = nullptr;
  QString port_;
};

TEST_F(LinePortBindingTest, APortChosenFromTheRowMenuCarriesCurlToTheTarget) {
  const LineModel line = c_->lines->lineList().at(0);
  bindFirstRowThroughTheMenu();
  EXPECT_EQ(curlThrough(port_, target()), std::optional<std::string>(kTargetBody));
  EXPECT_EQ(today_probe::shown(*c_).front().ip, line.ip);
}

TEST_F(LinePortBindingTest, AChangedLocalAddressStillBindsAndFreesThroughTheEngine) {
  // Nothing listens on the address the menu now shows.
  const QString elsewhere = QString::fromStdString(test::uniqueLoopbackAddress());
  c_->chooseLocalAddress(elsewhere);
  ASSERT_EQ(c_->localAddress.value(), elsewhere);

  bindFirstRowThroughTheMenu();
  EXPECT_EQ(curlThrough(port_, target()), std::optional<std::string>(kTargetBody));

  c_->portBindings->freePort(port_);
  ASSERT_TRUE(waitUntil([&] { return !isBound(c_, port_); }));
  EXPECT_FALSE(curlThrough(port_, target()).has_value()) << "the engine freed the port";
}

}  // namespace
}  // namespace kiv::ui
