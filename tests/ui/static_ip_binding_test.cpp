// A static IP bound from the static-IP list, against the real engine and the
// stand-in with a static-IP host: a right press on the row opens its port
// menu, the chosen port is bound through the engine to that host, the row
// then shows the port, and curl reaches the stand-in's target through it.
#include <QTableView>
#include <QTemporaryDir>

#include "app/my_app.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/navigation_part.h"
#include "pages/home/new_version_view/staticIPs_right_view.h"
#include "pages/home/new_version_view/staticProxy_widget/staticIPs_list_widget.h"
#include "pages/home/view/home_page.h"
#include "support/linked_root_fixture.h"
#include "support/qstring_printer.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

using test::waitUntil;

class StaticIpBindingTest : public LinkedRootTest {
 protected:
  StaticIpBindingTest()
      : LinkedRootTest({{test::uniqueLoopbackAddress(), standin::kStaticHostPort}}) {}

  void SetUp() override {
    LinkedRootTest::SetUp();
    // One local port, free on this machine, and a stored sign-in.
    port_ = QString::number(test::freeTcpPort());
    rootStorage().saveBeginPort(port_);
    rootStorage().savePortNum("1");
    startSignedIn();
    c_->navigation->selectPane(LeftNavigationViewModel::StaticIPs);
    list_ = root_->findChild<StaticIPsRightView*>("StaticIPsRightView")->list();
    ASSERT_TRUE(waitUntil([&] { return table()->model() && table()->model()->rowCount() == 1; }));
  }

  QTableView* table() const { return list_->table(); }
  QString bindPortShown() const {
    return table()->model()->index(0, int(StaticIpColumn::BindPort)).data().toString();
  }

  StaticIPsListWidget* list_ = nullptr;
  QString port_;
};

TEST_F(StaticIpBindingTest, APortChosenFromTheRowMenuCarriesCurlThroughTheStaticHost) {
  EXPECT_EQ(bindPortShown(), "") << "not bound yet";
  ASSERT_NO_FATAL_FAILURE(pickTheOnePortOfTheRowMenu(table(), 0, port_));

  // The binding reloads the list, whose row now names the port.
  ASSERT_TRUE(waitUntil([&] { return bindPortShown() == port_; }));
  EXPECT_EQ(curl({"--socks5-hostname", "127.0.0.1:" + port_.toStdString(), target()}),
            std::optional<std::string>(kTargetBody));
  bool viaStaticHost = false;
  for (const auto& login : provider_.standin().controls().upstreamLogins()) {
    viaStaticHost = viaStaticHost || (login.service == "static_host" && login.accepted);
  }
  EXPECT_TRUE(viaStaticHost) << "the traffic went through the static IP's host";
}

}  // namespace
}  // namespace kiv::ui
