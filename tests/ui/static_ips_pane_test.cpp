// The static-IP pane: the list's cells at a pinned clock, and, in the real
// root page against the stand-in provider with three static-IP hosts, the
// identity gate of an unverified account, the rows of a verified one, the
// bottom bar's counts and the port menu of a row.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>

#include "app/my_app.h"
#include "kiv/build_settings.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/navigation_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/port_menu_part.h"
#include "pages/home/controller/provider_pages_part.h"
#include "pages/home/controller/static_ips_part.h"
#include "pages/home/new_version_view/staticIPs_right_view.h"
#include "pages/home/new_version_view/staticProxy_widget/staticIPs_bottom_widget.h"
#include "pages/home/new_version_view/staticProxy_widget/staticIPs_identity_gate.h"
#include "pages/home/new_version_view/staticProxy_widget/staticIPs_list_widget.h"
#include "pages/home/new_version_view/staticProxy_widget/staticIPs_type_widget.h"
#include "pages/home/view/home_page.h"
#include "pages/home/viewmodel/line_list_cells.h"
#include "support/part_probe.h"
#include "support/ports.h"
#include "support/qstring_printer.h"
#include "support/recording_browser.h"
#include "support/standin_provider.h"
#include "support/test_services.h"
#include "utils/local_storage.h"
#include "widget/overlay_widget.h"
#include "widget/theme_palette.h"

namespace kiv::ui {
namespace {

using test::waitUntil;

QString cell(QTableView* table, int row, StaticIpColumn column, int role = Qt::DisplayRole) {
  return table->model()->index(row, int(column)).data(role).toString();
}

// ---------------------------------------------------------------------------
// The cells at a pinned clock.

constexpr qint64 kNow = 1'700'000'000;  // 2023-11-14 22:13:20 UTC

// One expiry relative to the pinned clock, with the two cell texts it must give.
struct ExpiryCase {
  const char* name;
  qint64 expiresIn;  // seconds from now
  const char* usable;
  const char* daysLeft;
};

// Days are whole days cut towards zero: 36 hours are 1.5 days and show 1, 60 hours ago is -2.5 and
// shows -2, 12 hours ago shows 0. Usable goes by the seconds instead: 0 left is still usable and
// -1 is not, though both show "0 days".
const ExpiryCase kExpiries[] = {
    {"a_month_ahead", 30 * 86400, "True", "30 days"},
    {"36_hours_ahead", 36 * 3600, "True", "1 days"},
    {"30_minutes_ahead", 1800, "True", "0 days"},
    {"this_very_second", 0, "True", "0 days"},
    {"a_second_ago", -1, "False", "0 days"},
    {"12_hours_ago", -12 * 3600, "False", "0 days"},
    {"60_hours_ago", -60 * 3600, "False", "-2 days"},
};

TEST(StaticIpCells, UsableAndDaysRemainingFollowThePinnedClock) {
  // Local time is UTC here, so the expiry texts are known.
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  test::TestServices services;
  // Pinned before the controller and the list are built, so nothing in them works with the real
  // time.
  services.clock.pinned = kNow;
  HomePageController controller(services.services());
  // The list refers to parts of the controller, so the controller is declared first and outlives
  // it.
  StaticIPsListWidget list(controller.chrome, *controller.account, *controller.staticIps,
                           *controller.portMenu, *controller.pages, services.services().clock);
  QList<StaticIPModel> ips;
  for (const ExpiryCase& expiry : kExpiries) {
    StaticIPModel ip;
    ip.ip = QString("192.0.2.%1").arg(ips.size() + 1);
    ip.expire_time = kNow + expiry.expiresIn;
    ips.append(ip);
  }
  // Puts the list straight into the controller's part, with no provider and no request involved.
  PartProbe::showStaticIps(*controller.staticIps, ips, true);
  // Rows are shown to a signed-in account only; the pane test below sees them vanish on sign-out.
  PartProbe::markSignedIn(*controller.account, true);

  QTableView* table = list.table();
  ASSERT_NE(table->model(), nullptr);
  ASSERT_EQ(table->model()->rowCount(), std::size(kExpiries));
  for (int row = 0; row < int(std::size(kExpiries)); ++row) {
    const ExpiryCase& expiry = kExpiries[row];
    SCOPED_TRACE(expiry.name);
    EXPECT_EQ(cell(table, row, StaticIpColumn::Usable), expiry.usable);
    EXPECT_EQ(cell(table, row, StaticIpColumn::DaysRemaining), expiry.daysLeft);
    const bool usable = QString(expiry.usable) == "True";
    EXPECT_EQ(table->model()->index(row, int(StaticIpColumn::Usable)).data(Qt::ForegroundRole),
              QVariant(themeColor(usable ? ThemeColor::Success : ThemeColor::Error, false)));
    // Only the Usable cell is coloured by expiry. The address returns no colour of its own, so the
    // view's default applies.
    EXPECT_FALSE(
        table->model()->index(row, int(StaticIpColumn::Ip)).data(Qt::ForegroundRole).isValid());
  }
  // Row 1 is the case 36 hours ahead: 2023-11-14 22:13:20 plus 36 hours is 2023-11-16 10:13:20,
  // shown without the seconds.
  EXPECT_EQ(cell(table, 1, StaticIpColumn::ExpireTime), "2023-11-16 10:13");
  // What the provider left out.
  EXPECT_EQ(cell(table, 0, StaticIpColumn::Ping), "32");
  // Fields never set on the model show as empty cells.
  EXPECT_EQ(cell(table, 0, StaticIpColumn::Country), "");
  EXPECT_EQ(cell(table, 0, StaticIpColumn::BindPort), "");
  // Usable and within the week: 36 hours, 30 minutes and this very second.
  EXPECT_EQ(list.bottomBar()->countLabel()->text(), "7");
  // The entry 30 days ahead is too far off and the three past ones are over, so neither kind
  // counts here, while the total beside it includes them.
  EXPECT_EQ(list.bottomBar()->expiringSoonLabel()->text(), "3");
}

// ---------------------------------------------------------------------------
// The pane in the root page.

constexpr char kVerified[] = "alice@example.com";
constexpr char kUnverified[] = "bob@example.com";
constexpr char kPassword[] = "secret-pw";

standin::StandinOptions threeStaticHosts() {
  auto options = test::StandinProvider::defaultOptions();
  // The last value of an account says whether its identity is verified; it decides if the gate
  // shows.
  options.accounts = {{kVerified, kPassword, true}, {kUnverified, kPassword, false}};
  for (int i = 0; i < 3; ++i) {
    // The hosts share one port number, so each needs a loopback address of its own to be able to
    // listen.
    options.staticHosts.push_back({test::uniqueLoopbackAddress(), standin::kStaticHostPort});
  }
  return options;
}

class StaticIPsPaneTest : public ::testing::Test {
 protected:
  StaticIPsPaneTest() : provider_(threeStaticHosts()) {}

  // The root page of a signed-in user, on the static-IP pane once the
  // sign-in's static-IP list has come.
  void start(const char* user) {
    ASSERT_TRUE(store_.isValid());
    // The settings file lies in this test's own temporary directory, so the page begins without
    // stored data, and the report port is picked from the free ones.
    root_ = std::make_unique<MyApp>(AppOptions{.settingsFile = store_.path() + "/settings.ini",
                                               .ports = {kEngineApiPort, test::freeUdpPort()}});
    std::optional<LoginModel> login;
    // The answer arrives later through the callback, so the optional stays empty until then and
    // the wait below ends on it.
    root_->services().repository.login(user, kPassword, {},
                                       [&](const LoginModel& m) { login = m; });
    ASSERT_TRUE(waitUntil([&] { return login.has_value(); }));
    // The sign-in has to be stored before build(), so that the page comes up as that of a
    // signed-in user.
    root_->services().storage.saveLoginModel(*login);
    root_->services().storage.saveIsLogin(true);
    root_->resize(1200, 720);
    root_->build(englishLocale());
    root_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root_.get()));
    c_ = root_->homePage()->controller();
    // Signed in alone is not enough: the list comes from the provider in a later answer, and the
    // tests count on its three entries.
    ASSERT_TRUE(waitUntil([&] {
      return c_->account->isLogin().value() && c_->staticIps->staticIpList().size() == 3;
    }));
    // The bulletins come last after a sign-in; their card would cover the
    // tab bar's right end.
    ASSERT_TRUE(
        waitUntil([&] { return c_->chrome.isOpen(RootPageChrome::Overlay::NoticeCard).value(); }));
    c_->chrome.close(RootPageChrome::Overlay::NoticeCard);
    // The start's request with the loading overlay is over.
    ASSERT_TRUE(
        waitUntil([&] { return root_->overlay()->mode() != OverlayWidget::Mode::Loading; }));
    c_->navigation->selectPane(LeftNavigationViewModel::StaticIPs);
    pane_ = root_->findChild<StaticIPsRightView*>("StaticIPsRightView");
    ASSERT_TRUE(waitUntil([&] { return pane_->isVisible(); }));
  }

  // Drops the page while the provider, the browser and the settings directory are still there. c_
  // and pane_ point into the page and must not be used after this.
  void TearDown() override { root_.reset(); }

  // Sends the click to the window at the widget's centre, not to the widget itself. Whatever lies
  // on top at that point receives it, which is how the gate test can show that a covered button is
  // out of reach.
  void clickOn(QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(root_->windowHandle(), button, {},
                      widget->mapTo(root_.get(), widget->rect().center()));
  }
  // Valid only after start() has found the pane; before that the pointer is null.
  StaticIPsListWidget* list() const { return pane_->list(); }
  QTableView* table() const { return list()->table(); }
  // Counts as 0 while the table has no model, so a wait may call it early.
  int rows() const { return table()->model() ? table()->model()->rowCount() : 0; }
  // Counts the list requests since the log was last cleared, so a test clears the log just before
  // the action it wants to measure.
  int staticListRequests() {
    int count = 0;
    for (const auto& entry : provider_.standin().requestLog().entries()) {
      if (entry.value("path", "") == "/api/get_static_line") ++count;
    }
    return count;
  }

  // The provider and the settings directory are declared before root_, so they also outlast the
  // page if TearDown does not get to run.
  test::StandinProvider provider_;
  test::RecordingBrowser browser_;
  QTemporaryDir store_;
  std::unique_ptr<MyApp> root_;
  HomePageController* c_ = nullptr;
  StaticIPsRightView* pane_ = nullptr;
};

TEST_F(StaticIPsPaneTest, GateDimsTheListUntilTheProviderConfirmsTheIdentity) {
  start(kUnverified);
  StaticIPsIdentityGate* gate = list()->gate();
  EXPECT_TRUE(gate->isVisible());
  // The gate covers the rows but does not remove them, so the count matches the list the provider
  // sent.
  EXPECT_EQ(rows(), c_->staticIps->staticIpList().size()) << "the rows lie dimmed under the gate";
  EXPECT_EQ(gate->geometry(), list()->rect()) << "over the titles, rows and bottom bar";
  EXPECT_EQ(gate->card()->width(), StaticIPsIdentityGate::kCardMaxWidth);

  // The keyboard reaches nothing under the gate, however far it goes.
  gate->verifyButton()->setFocus();
  // Starts from a button inside the gate and goes on through many more steps than one, so the
  // focus gets the chance to move past the gate's own widgets.
  for (int press = 0; press < 40; ++press) {
    QTest::keyClick(root_->focusWidget(), Qt::Key_Tab);
    QWidget* focused = root_->focusWidget();
    ASSERT_NE(focused, nullptr);
    // The focus may leave the list, for the tab bar for instance, but within the list it may rest
    // only on the gate's own widgets.
    EXPECT_TRUE(!list()->isAncestorOf(focused) || gate->isAncestorOf(focused))
        << focused->objectName().toStdString();
  }

  // Under the gate "Refresh" cannot be pressed; "try again" reloads.
  provider_.standin().requestLog().clear();
  // Lands on the gate, which lies over the button. Pressed before "try again", so a request it
  // caused would show up in the count below.
  clickOn(list()->bottomBar()->refreshButton());
  clickOn(gate->tryAgainButton());
  ASSERT_TRUE(waitUntil([&] { return staticListRequests() == 1; }));
  // Waits for the reload to end before counting again, so that a second request has had time to
  // arrive and the overlay is out of the way of the next click.
  ASSERT_TRUE(waitUntil([&] { return root_->overlay()->mode() != OverlayWidget::Mode::Loading; }));
  EXPECT_EQ(staticListRequests(), 1) << "the press on Refresh went nowhere";
  // The reload brought the same unverified answer, so the gate stays.
  EXPECT_TRUE(gate->isVisible());

  clickOn(gate->verifyButton());
  // Stops the test if no page was opened, because the next check reads the first entry.
  ASSERT_EQ(browser_.opened.size(), 1);
  EXPECT_EQ(browser_.opened.front(),
            QUrl(QString::fromUtf8(build::kWebsiteUrl) + "/center/identity-verification.html"));
  // The tab bar above the gate stays usable.
  clickOn(pane_->tabBar()->portForwardButton());
  EXPECT_TRUE(c_->chrome.isOpen(RootPageChrome::Overlay::PortForwardList).value());
  // Closed again so that it does not cover the gate for the next click.
  c_->chrome.close(RootPageChrome::Overlay::PortForwardList);

  // Verified at the provider meanwhile.
  provider_.standin().controls().setIdentityVerified(kUnverified, true);
  // The change at the provider reaches the page only with a new answer, which this press asks for.
  clickOn(gate->tryAgainButton());
  ASSERT_TRUE(waitUntil([&] { return !gate->isVisible(); }));
  EXPECT_EQ(rows(), 3);

  c_->logout();
  ASSERT_TRUE(waitUntil([&] { return !c_->account->isLogin().value(); }));
  EXPECT_EQ(rows(), 0) << "signed out: no rows";
  // Rows depend on the sign-in, the gate on the last identity answer. That answer was "verified",
  // so signing out empties the table but does not bring the gate back.
  EXPECT_FALSE(gate->isVisible()) << "the last answer still holds";
  EXPECT_EQ(list()->bottomBar()->countLabel()->text(), "0")
      << "sign-out clears the account's lists";
}

TEST_F(StaticIPsPaneTest, VerifiedAccountSeesEveryStaticIpWithItsExpiry) {
  start(kVerified);
  EXPECT_FALSE(list()->gate()->isVisible());
  ASSERT_EQ(rows(), 3);
  const auto hosts = provider_.standin().boundPorts()["static_hosts"];
  const struct {
    const char* region;
    const char* flag;
    const char* usable;
    const char* daysLeft;
  } expected[] = {{"US-TX", "🇺🇸", "True", "29 days"},
                  {"DE-BE", "🇩🇪", "True", "2 days"},
                  {"SG-SG", "🇸🇬", "False", "-1 days"}};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(cell(table(), row, StaticIpColumn::Ip),
              QString::fromStdString(hosts[row]["address"].get<std::string>()));
    EXPECT_EQ(cell(table(), row, StaticIpColumn::Country), expected[row].region);
    // The flag lies under a role of its own, apart from the region text that the same cell
    // displays.
    EXPECT_EQ(cell(table(), row, StaticIpColumn::Country, kCountryFlagRole),
              QString::fromUtf8(expected[row].flag));
    EXPECT_EQ(cell(table(), row, StaticIpColumn::Usable), expected[row].usable);
    EXPECT_EQ(cell(table(), row, StaticIpColumn::DaysRemaining), expected[row].daysLeft);
    // A cell without a number turns into 0 and fails the range check.
    const int ping = cell(table(), row, StaticIpColumn::Ping).toInt();
    EXPECT_TRUE(ping >= 30 && ping <= 98) << ping;
  }
  StaticIPsBottomWidget* bottom = list()->bottomBar();
  EXPECT_EQ(bottom->countLabel()->text(), "3");
  // The first host has 29 days left and the third has already run out, so neither counts as
  // expiring soon.
  EXPECT_EQ(bottom->expiringSoonLabel()->text(), "1") << "the one that runs out in 2 days";

  // "Refresh" reloads with the loading overlay.
  provider_.standin().requestLog().clear();
  clickOn(bottom->refreshButton());
  // Checked right after the click without waiting: the overlay has to be up before the answer can
  // arrive.
  EXPECT_EQ(root_->overlay()->mode(), OverlayWidget::Mode::Loading);
  ASSERT_TRUE(waitUntil([&] { return staticListRequests() == 1; }));
}

TEST_F(StaticIPsPaneTest, OnlyARightPressOnARowOpensThePortMenu) {
  start(kVerified);
  // Mouse events of a table go to its viewport, and visualRect() gives the place in the viewport's
  // coordinates.
  const QPoint row = table()->visualRect(table()->model()->index(0, 0)).center();
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton}) {
    QTest::mousePress(table()->viewport(), button, {}, row);
    QTest::mouseRelease(table()->viewport(), button, {}, row);
    // Neither button may open a popup, whether on the press or on the release.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << button;
  }
  // Sends the press alone, because the menu already opens on it; the matching release follows at
  // the end.
  QTest::mousePress(table()->viewport(), Qt::RightButton, {}, row);
  ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  // The cast gives null when the popup is something other than a menu, and the checks below need a
  // menu.
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1) << "no range row for a static IP";
  EXPECT_EQ(menu->actions().front()->text(), "Forward Port To Proxy");
  auto* ports = menu->findChild<QMenu*>("ContextSubmenu");
  ASSERT_NE(ports, nullptr);
  // The submenu offers one entry for each row of the port table.
  EXPECT_EQ(ports->actions().size(), c_->portBindings->portForwardList().size());
  // Closed before the release is sent, so the release cannot pick an entry and no popup is left
  // open when the page is torn down.
  menu->close();
  QTest::mouseRelease(table()->viewport(), Qt::RightButton, {}, row);
}

}  // namespace
}  // namespace kiv::ui
