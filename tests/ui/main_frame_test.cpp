// The main window's frame in the real root page, against the stand-in
// provider: the left navigation switches the pane and keeps its highlight
// across a theme switch, the top bar follows the account, the billing mode,
// the drop-downs and the language, and the help links and double clicks do
// what they say.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/my_app.h"
#include "kiv/build_settings.h"
#include "lang/tr.h"
#include "lang/translation_mgr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/port_menu_part.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/root_menus_part.h"
#include "pages/home/new_version_view/kivProxy_billing_box.h"
#include "pages/home/view/home_page.h"
#include "support/debug_capture.h"
#include "support/ports.h"
#include "support/qstring_printer.h"
#include "support/recording_browser.h"
#include "support/standin_provider.h"
#include "widget/dialog_host.h"
#include "widget/network_image.h"
#include "widget/overlay_widget.h"
#include "widget/theme_icons.h"
#include "widget/theme_palette.h"
#include "widget/window_utils.h"

namespace kiv::ui {
namespace {

using test::waitUntil;

// Differs visibly from its display: the bar divides by 1000 and shows 2500 as "2.5" with the unit
// "G".
constexpr int kFlowBalance = 2500;
// Object names by which the panes are looked up in the widget tree; renaming a pane there breaks
// the lookups here.
const char* const kPanes[] = {"IspProxyRightView", "StaticIPsRightView", "SettingRightView"};
const char* const kNavigationItems[] = {"NavIspProxy", "NavStaticIPs", "NavSetting"};

standin::StandinOptions providerOptions() {
  standin::StandinOptions options = test::StandinProvider::defaultOptions();
  options.flowBalance = kFlowBalance;
  return options;
}

// True when the picture has some fully opaque pixel in `colour`.
bool drawsIn(const QPixmap& pixmap, ThemeColor colour, bool dark) {
  // A fixed format without premultiplied alpha makes the pixel values comparable with the theme's
  // colour. A null picture has no rows or columns, so the result is false.
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  const QRgb wanted = themeColor(colour, dark).rgba();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // The comparison is exact and includes alpha, so blended edge pixels do not match; one solid
      // pixel of the colour is enough.
      if (image.pixel(x, y) == wanted) return true;
    }
  }
  return false;
}

class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(store_.isValid());
    root_ = std::make_unique<MyApp>(AppOptions{.settingsFile = store_.path() + "/settings.ini",
                                               .ports = {kEngineApiPort, test::freeUdpPort()}});
    root_->resize(WindowUtil::kWidth, WindowUtil::kHeight);
    root_->build(englishLocale());
    root_->show();
    WindowUtil::ensureInitialized(root_.get());
    c_ = root_->homePage()->controller();
    // A signed-out start opens the sign-in dialog by itself.
    ASSERT_TRUE(waitUntil([&] { return root_->dialogs()->depth() == 1; }));
    root_->dialogs()->closeTop();
  }

  void TearDown() override {
    root_.reset();
    // The locale is shared by the whole process and outlives the window, so a test that switched
    // it would otherwise hand its language to the next one.
    TranslationMgr::updateLocale(englishLocale());
  }

  // Goes through the controller, not the dialog. It waits for the balance as well as the sign-in,
  // because the balance is read by a request of its own. A failed assertion leaves just this
  // helper; the calling test goes on.
  void signIn() {
    c_->dialogFields.loginEmailController.setText("alice@example.com");
    c_->dialogFields.loginPasswordController.setText("secret-pw");
    c_->account->login();
    ASSERT_TRUE(waitUntil([&] {
      return c_->account->isLogin().value() && c_->account->currentBalance().value() > 0;
    }));
  }

  QStringList shownPanes() const {
    QStringList shown;
    for (const char* name : kPanes) {
      // A widget counts as visible only when its ancestors are too, so the root must be shown. The
      // names have to exist, as the result of the lookup is not checked.
      if (root_->findChild<QWidget*>(name)->isVisible()) shown.append(name);
    }
    return shown;
  }

  // A control of the top bar of the pane that is shown.
  template <class Widget = QWidget>
  Widget* inBar(const char* name) const {
    // The panes have bars with controls of the same names, so the search is confined to the one on
    // screen. After a switch of pane a pointer from here still refers to the old bar and must be
    // fetched again.
    const QStringList shown = shownPanes();
    EXPECT_EQ(shown.size(), 1);
    if (shown.isEmpty()) return nullptr;
    return root_->findChild<QWidget*>(shown.front())->findChild<Widget*>(name);
  }

  template <class Widget = QWidget>
  Widget* find(const char* name) const {
    // Searches the whole window, so it suits names that occur once, such as the navigation items;
    // for the bars use inBar.
    return root_->findChild<Widget*>(name);
  }

  QString text(const char* name) const { return inBar<QLabel>(name)->text(); }

  void click(QWidget* widget) {
    // Stops this helper before a null widget is clicked, but does not stop the test that called
    // it.
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
  }

  // The navigation items drawn as the selected one: the lighter background
  // (the card's colour on the window's) and the icon in the accent.
  QStringList highlightedItems() const {
    const bool dark = c_->chrome.isDark().value();
    // Taken once for the whole loop, so the items are judged on the same drawing of the window.
    const QImage window = root_->grab().toImage();
    QStringList highlighted;
    for (const char* name : kNavigationItems) {
      auto* item = find(name);
      // A spot four pixels from the right edge at half height, meant to show bare background and
      // no icon or caption. It is mapped to the window, because the picture is of the window.
      const QPoint inside = item->mapTo(root_.get(), QPoint(item->width() - 4, item->height() / 2));
      const bool lighter = window.pixel(inside) == themeColor(ThemeColor::Card, dark).rgb();
      const bool blue = drawsIn(item->findChild<QLabel*>()->pixmap(), ThemeColor::Accent, dark);
      // The two signs are checked against each other, so an item left half updated by a theme
      // switch fails even though the returned list looks right.
      EXPECT_EQ(lighter, blue) << name << ": background and icon disagree";
      if (lighter) highlighted.append(name);
    }
    return highlighted;
  }

  bool arrowPointsUp(QLabel* arrow) const {
    const bool dark = c_->chrome.isDark().value();
    // Draws the glyph at the label's own size and pixel ratio in the current theme; otherwise
    // identical arrows would differ as pictures.
    const auto image = [&](const char* glyph) {
      return themeIcon(glyph, dark)
          .pixmap(arrow->size(), arrow->devicePixelRatioF())
          .toImage()
          .convertToFormat(QImage::Format_ARGB32);
    };
    const QImage shown = arrow->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    // Without this check a missing or foreign picture would pass for an arrow that points down.
    EXPECT_TRUE(shown == image("chevron-up") || shown == image("chevron-down"));
    return shown == image("chevron-up");
  }

  // Comes before root_ so that lines logged during the start are captured as well; the promotion
  // test looks for one of them.
  test::DebugCapture debug_;
  test::StandinProvider provider_{providerOptions()};
  QTemporaryDir store_;
  test::RecordingBrowser browser_;
  std::unique_ptr<MyApp> root_;
  HomePageController* c_ = nullptr;
};

TEST_F(MainFrameTest, NavigationShowsOnePaneAndKeepsItsHighlightAcrossThemes) {
  EXPECT_EQ(shownPanes(), QStringList{"IspProxyRightView"});
  EXPECT_EQ(highlightedItems(), QStringList{"NavIspProxy"});

  // The start is on the IP proxy pane, so the order makes every click change the pane and ends
  // where it began. The static IP pane is the one whose bar has neither billing box nor promotion
  // picture.
  const struct {
    const char* item;
    const char* pane;
    bool billingBox;
  } steps[] = {{"NavSetting", "SettingRightView", true},
               {"NavStaticIPs", "StaticIPsRightView", false},
               {"NavIspProxy", "IspProxyRightView", true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.item);
    // Opened on purpose, so that the click has a menu to close.
    c_->chrome.open(RootPageChrome::Menu::PersonalCenter);
    click(find(step.item));
    EXPECT_EQ(shownPanes(), QStringList{step.pane});
    EXPECT_FALSE(c_->chrome.isOpen(RootPageChrome::Menu::PersonalCenter).value())
        << "a navigation click closes the menus";
    EXPECT_EQ(inBar("BillingBox")->isVisible(), step.billingBox);
    EXPECT_EQ(inBar("PromotionImage")->isVisible(), step.billingBox);
    // The theme switch of the bar itself, there and back.
    for (const bool dark : {true, false}) {
      click(inBar<QToolButton>("ThemeButton"));
      ASSERT_EQ(c_->chrome.isDark().value(), dark);
      EXPECT_EQ(highlightedItems(), QStringList{step.item}) << (dark ? "dark" : "light");
    }
  }
}

TEST_F(MainFrameTest, SignedOutTheBarHidesTheBalanceAndOffersSignIn) {
  EXPECT_EQ(text("BalanceNumber"), "****");
  EXPECT_EQ(text("BalanceCaption"), "IP Balance:");
  EXPECT_TRUE(inBar("TopLogInButton")->isVisible());
  EXPECT_TRUE(inBar("TopRegisterButton")->isVisible());
  EXPECT_FALSE(inBar("UserBox")->isVisible());

  // Signed out, the shop button leads to sign-in just as the log-in button does. The dialog is
  // closed after each opener, or the second would find it already there and prove nothing.
  for (const char* opener : {"ShopButton", "TopLogInButton"}) {
    SCOPED_TRACE(opener);
    click(inBar(opener));
    ASSERT_TRUE(waitUntil([&] { return root_->homePage()->loginPage() != nullptr; }));
    root_->dialogs()->closeTop();
  }
}

TEST_F(MainFrameTest, SignedInTheBarShowsTheBalanceOfTheModeAndTheUser) {
  signIn();
  EXPECT_EQ(text("BalanceNumber"), "1000");
  EXPECT_EQ(text("BalanceUnit"), "IPS");
  EXPECT_EQ(text("UserName"), "alice@example.com");
  EXPECT_TRUE(inBar("UserBox")->isVisible());
  EXPECT_FALSE(inBar("TopLogInButton")->isVisible());
  EXPECT_FALSE(inBar("TopRegisterButton")->isVisible());
  EXPECT_EQ(root_->width(), WindowUtil::kWidth) << "the bar never widens the window";

  // The traffic balance has its own request, which signIn does not wait for; switching the mode
  // earlier could show a placeholder.
  ASSERT_TRUE(waitUntil([&] { return c_->account->flowBalance().value() == kFlowBalance; }));
  // False selects the traffic mode, true the IP mode. The labels are checked straight after the
  // call, without a wait.
  c_->account->switchBillingMode(false);
  EXPECT_EQ(text("BalanceCaption"), "Traffic Balance:");
  EXPECT_EQ(text("BalanceNumber"), "2.5");
  EXPECT_EQ(text("BalanceUnit"), "G");
}

// A balance shows once it was read: "--" before (an answer without its
// count, or one still on its way), never 0 and never the signed-out
// account's; a binding that stops for want of it says so once every
// request is over, in the overlay of the window.
TEST_F(MainFrameTest, ABalanceNotReadShowsDashesAndABindingSaysWhyItStopped) {
  auto& faults = provider_.standin().account().faults;
  auto& controls = provider_.standin().controls();
  // A second account whose balance of 7 cannot be mistaken for alice's 1000.
  controls.addAccount({.user = "bob@example.com", .password = "bob-pw"});
  controls.setIpBalance("bob@example.com", 7);
  // A successful answer that has a "balance" but no "ip_num": the code must not take the one for
  // the other, nor read the gap as 0.
  faults.set("/api/get_ip_balance",
             standin::HttpReply::json({{"code", 0}, {"msg", "ok"}, {"data", {{"balance", 5}}}}));
  c_->dialogFields.loginEmailController.setText("alice@example.com");
  c_->dialogFields.loginPasswordController.setText("secret-pw");
  c_->account->login();
  // signIn cannot be used, because it waits for an IP balance that does not come here. The traffic
  // balance serves as the sign that the sign-in and its follow-up requests are under way.
  ASSERT_TRUE(waitUntil([&] { return c_->account->flowBalance().value().has_value(); }));
  EXPECT_EQ(text("BalanceNumber"), "--") << "an answer without ip_num is no balance";

  LineModel line;
  line.ip = "203.0.113.7";
  line.sn = "sn-1";
  line.server = "server-1";
  // Walks the real context menu: it opens on the row, waits for the popup and triggers the first
  // port of the submenu.
  const auto chooseAPort = [&] {
    c_->portMenu->showIpMenu(QPoint(300, 300), Qt::RightButton, PortMenuPart::kRowMenu,
                             {.line = line});
    ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    auto* ports = menu->findChild<QMenu*>("ContextSubmenu");
    ASSERT_NE(ports, nullptr);
    ports->actions().front()->trigger();
    // Triggering an action from code does not close the popup. Left open, it would satisfy the
    // wait for a popup in the next call.
    menu->close();
  };
  const QString stopped = trKey("The balance could not be read; nothing was bound");
  OverlayWidget* overlay = root_->overlay();
  chooseAPort();
  ASSERT_TRUE(waitUntil([&] { return overlay->text() == stopped; }));
  EXPECT_EQ(overlay->mode(), OverlayWidget::Mode::Toast);

  // Read once, the balance stays shown when a later answer lacks its count.
  faults.clear("/api/get_ip_balance");
  c_->account->getIpsNumber();
  ASSERT_TRUE(waitUntil([&] { return text("BalanceNumber") == "1000"; }));
  // Now "data" is null instead of lacking one field; both count as a balance that was not read.
  faults.set("/api/get_ip_balance",
             standin::HttpReply::json({{"code", 0}, {"msg", "ok"}, {"data", nullptr}}));
  // The same message is expected again, so the old one is dismissed first; otherwise the wait
  // below could be met by the earlier text.
  overlay->dismiss();
  chooseAPort();
  ASSERT_TRUE(waitUntil([&] { return overlay->text() == stopped; }));
  // The number on display does not license a binding: it still reads 1000 although the binding
  // stopped because its own reading failed.
  EXPECT_EQ(text("BalanceNumber"), "1000");
  faults.clear("/api/get_ip_balance");

  // The next account's balance is on its way: "--", not alice's 1000.
  c_->logout();
  EXPECT_EQ(text("BalanceNumber"), "****");
  // Holds the answer back long enough to observe the placeholder, and so tells "not yet read"
  // apart from alice's old number.
  faults.setDelay("/api/get_ip_balance", std::chrono::seconds(5));
  c_->dialogFields.loginEmailController.setText("bob@example.com");
  c_->dialogFields.loginPasswordController.setText("bob-pw");
  // Set by the login callback, which marks the sign-in itself; waiting for a balance would pass
  // over the moment to be checked.
  bool signedIn = false;
  c_->account->login([&] { signedIn = true; });
  ASSERT_TRUE(waitUntil([&] { return signedIn; }));
  EXPECT_EQ(text("BalanceNumber"), "--");
  // The limit of 20 seconds leaves ample room for the delay of 5 set above.
  EXPECT_TRUE(waitUntil([&] { return text("BalanceNumber") == "7"; }, 20000));
}

TEST_F(MainFrameTest, ArrowsPointUpWhileTheirDropDownsAreOpenInBothThemes) {
  signIn();
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    c_->chrome.setDark(dark);
    // The first round ends with the personal menu open, so the second has to clear it to start
    // with both arrows down.
    c_->menus->closeAllPopupView();
    EXPECT_FALSE(arrowPointsUp(inBar<QLabel>("BalanceArrow")));
    click(inBar("BalanceBox"));
    EXPECT_TRUE(c_->chrome.isOpen(RootPageChrome::Menu::BillingPanel).value());
    EXPECT_TRUE(arrowPointsUp(inBar<QLabel>("BalanceArrow")));
    EXPECT_FALSE(arrowPointsUp(inBar<QLabel>("UserArrow")));
    // Clicked while the billing panel is still open: opening one drop-down must close the other,
    // so both arrows turn.
    click(inBar("UserBox"));
    EXPECT_TRUE(c_->chrome.isOpen(RootPageChrome::Menu::PersonalCenter).value());
    EXPECT_FALSE(arrowPointsUp(inBar<QLabel>("BalanceArrow")));
    EXPECT_TRUE(arrowPointsUp(inBar<QLabel>("UserArrow")));
  }
}

TEST_F(MainFrameTest, PromotionPictureOfTheActiveModeComesFromTheConfiguration) {
  auto* picture = inBar<NetworkImage>("PromotionImage");
  // The picture is fetched over HTTP after the configuration arrives, so it is not there at once.
  ASSERT_TRUE(waitUntil([&] { return !picture->pixmap().isNull(); }));
  EXPECT_TRUE(picture->address().path().endsWith("/assets/ip-price.svg"))
      << picture->address().toString().toStdString();
  // Safe to dereference here because the picture's address, checked above, already came from the
  // configuration.
  const QString configured = *c_->providerData->configModel().value().ip_price_image_url;
  EXPECT_FALSE(debug_.startingWith("Current promotion link " + configured).isEmpty());

  c_->account->switchBillingMode(false);
  // The address follows the mode within the call, whereas the picture itself is loaded later.
  EXPECT_TRUE(picture->address().path().endsWith("/assets/flow-price.svg"));
  ASSERT_TRUE(waitUntil([&] { return !picture->pixmap().isNull(); }));
}

TEST_F(MainFrameTest, LanguageSwitchRelabelsTheFrameAtOnce) {
  const auto navigationCaption = [&] {
    return find("NavIspProxy")->findChild<QLabel*>("NavCaption")->text();
  };
  // The texts change on the next turn of the event loop, before anything is drawn.
  c_->chooseLanguage(1);
  // Delivers the pending language events, and no others, to all receivers. That makes the new
  // texts readable without running the event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  EXPECT_EQ(navigationCaption(), QString::fromUtf8("動態住宅 IP"));
  EXPECT_EQ(find<QLabel>("HelpHeading")->text(), QString::fromUtf8("幫助"));
  EXPECT_EQ(text("BillingCaption"), QString::fromUtf8("計費模式"));
  EXPECT_EQ(text("BalanceCaption"), QString::fromUtf8("IP 餘額："));
  EXPECT_EQ(inBar<QPushButton>("TopLogInButton")->text(), QString::fromUtf8("登入"));
  EXPECT_EQ(inBar("BillingBox")->width(), KivProxyBillingBox::widthFor("zh"));

  c_->chooseLanguage(0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  EXPECT_EQ(navigationCaption(), "Rotating Residential IPs");
  EXPECT_EQ(inBar<QPushButton>("TopLogInButton")->text(), "Log In");
  EXPECT_EQ(inBar("BillingBox")->width(), KivProxyBillingBox::widthFor("en"));
  // Keeps the two width checks meaningful: with equal widths they would pass even if the box
  // ignored the language.
  EXPECT_GT(KivProxyBillingBox::widthFor("en"), KivProxyBillingBox::widthFor("zh"));
}

TEST_F(MainFrameTest, HelpRowsMarkTheirHoverAndOpenTheirPages) {
  auto* feedback = find("HelpFeedback");
  auto* icon = feedback->findChild<QLabel*>();
  auto* caption = feedback->findChild<QLabel*>("HelpCaption");
  // The events are sent by hand, so the result does not depend on where the real pointer is.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(feedback, &enter);
  EXPECT_TRUE(caption->property("hovered").toBool());
  EXPECT_TRUE(drawsIn(icon->pixmap(), ThemeColor::Accent, false));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(feedback, &leave);
  EXPECT_FALSE(caption->property("hovered").toBool());
  // The accent must go as well as come, or a row would stay marked after the pointer left. The
  // last argument picks the light theme, in which the window starts.
  EXPECT_FALSE(drawsIn(icon->pixmap(), ThemeColor::Accent, false));

  for (const char* row : {"HelpDocumentation", "HelpVideoTutorial", "WebsiteLink"}) {
    click(find(row));
  }
  // Compares the whole list in click order, so a page opened twice or by the wrong row fails.
  EXPECT_EQ(browser_.opened,
            (QList<QUrl>{QUrl(build::kDocumentationUrl), QUrl(build::kVideoTutorialUrl),
                         QUrl(build::kWebsiteUrl)}));
}

TEST_F(MainFrameTest, DoubleClicksOnTheLogoAndTheBarsFreeSpaceToggleMaximising) {
  QTest::mouseDClick(find("LogoView"), Qt::LeftButton);
  EXPECT_TRUE(root_->isMaximized());
  auto* bar = inBar("TopBar");
  // Between the promotion picture and the sign-in buttons.
  const QPoint freeSpace(inBar("PromotionImage")->geometry().right() + 20, bar->height() / 2);
  // Confirms that the point hits the bar itself. Over a child the double click would test that
  // child's handling instead.
  ASSERT_EQ(bar->childAt(freeSpace), nullptr);
  QTest::mouseDClick(bar, Qt::LeftButton, {}, freeSpace);
  EXPECT_FALSE(root_->isMaximized());
}

}  // namespace
}  // namespace kiv::ui
