// The root page's overlays driven as a user would, in a real window against
// the stand-in provider: the billing panel and its pause confirmation, the
// personal centre and the language menu, the notice card, the activity
// pop-up and the partners panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGraphicsEffect>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>

#include "common/setting_keys.h"
#include "kiv/build_settings.h"
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/root_menus_part.h"
#include "support/part_probe.h"
#include "support/qstring_printer.h"
#include "support/recording_browser.h"
#include "support/root_page_fixture.h"
#include "utils/balance_text.h"
#include "utils/event_bus.h"
#include "utils/public_methods.h"
#include "widget/elided_label.h"
#include "widget/fit_label.h"
#include "widget/network_image.h"
#include "widget/theme_palette.h"

namespace kiv::ui {
namespace {

// Whether a label's picture has a pixel of the colour (the filled mark is
// drawn in the accent colour, the empty one is not).
bool drawsIn(const QLabel* label, ThemeColor colour, bool dark) {
  // A label without a picture gives a null image of height 0, so the loops do not run and the
  // answer is false.
  const QImage image = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  const QRgb wanted = themeColor(colour, dark).rgb();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Half-transparent edge pixels are passed over: with alpha 128 a pixel does not count even
      // if its red, green and blue match. The wanted value comes from rgb(), which carries alpha
      // 255, so both sides compare as opaque colours.
      if (qAlpha(image.pixel(x, y)) == 255 && (image.pixel(x, y) | 0xff000000u) == wanted) {
        return true;
      }
    }
  }
  return false;
}

// Drops every zero-width space (U+200B), so a label's text can be compared with the account value:
// "a", U+200B, "b" becomes "ab". The parameter is a copy because remove() edits in place.
QString plain(QString text) { return text.remove(QChar(0x200B)); }

// The helpers look widgets up afresh on each call and keep no pointers, so they can be used again
// after an overlay has closed, reopened or been relabelled.
class OverlaysTest : public RootPageTest {
 protected:
  // The label of a row, found by the row's and the label's object names.
  template <class Label = QLabel>
  Label* labelIn(const char* row, const char* label) const {
    // The row must exist, since the result of find() is dereferenced at once. A missing label, or
    // one of another class than Label, gives null.
    return find(row)->findChild<Label*>(QString::fromLatin1(label));
  }
  // Relies on the mark being the first QLabel that findChildren() returns for the row; a label put
  // before it would be taken instead. A row with no labels gives null, not an out-of-range access.
  QLabel* markOf(const char* row) const { return find(row)->findChildren<QLabel*>().value(0); }
  // Null means that the pause dialog is not open, which the tests use as their check. Ask again
  // after each click instead of holding the card.
  QWidget* dialogCard() const {
    return root_->dialogs()->cardOf(DialogKind::AutoProxyPauseConfirm);
  }

  // Collects the opened addresses in order for the whole test, so a comparison with the full list
  // also proves that nothing else was opened.
  test::RecordingBrowser browser_;
};

TEST_F(OverlaysTest, BillingPanelSwitchesTheModeByAClickOnARow) {
  start(true);
  // The amounts are dereferenced below, so both have to be there first; the ASSERT ends the test
  // if one does not arrive.
  ASSERT_TRUE(waitUntil([&] {
    return c_->account->ipBalance().value() > 0 && c_->account->flowBalance().value() > 0;
  }));
  c_->menus->showChangIpView();
  EXPECT_EQ(labelIn("IpBillingRow", "BillingNumber")->text(),
            ipBalanceText(*c_->account->ipBalance().value()));
  EXPECT_EQ(labelIn("FlowBillingRow", "BillingNumber")->text(),
            flowBalanceText(*c_->account->flowBalance().value()));
  EXPECT_EQ(labelIn("IpBillingRow", "BillingCaption")->text(), trKey("IP Balance:"));

  // Flow comes before IP, so the second round has to undo what the first one set, and each row is
  // seen both chosen and not chosen.
  const struct {
    const char* row;
    bool ipBilling;
    const char* unit;
  } switches[] = {{"FlowBillingRow", false, "G"}, {"IpBillingRow", true, "IPS"}};
  for (const auto& s : switches) {
    SCOPED_TRACE(s.row);
    // The panel is already open here, from the call above or from the end of the previous round,
    // so showing it twice must leave it open and not toggle it.
    c_->menus->showChangIpView();
    pointAt(find(s.row));
    EXPECT_TRUE(find(s.row)->property("hovered").toBool());
    clickOn(find(s.row));
    EXPECT_EQ(c_->account->isIpBilling().value(), s.ipBilling);
    EXPECT_EQ(c_->account->balanceUnit().value(), s.unit);
    EXPECT_FALSE(c_->chrome.isOpen(RootPageChrome::Menu::BillingPanel).value());
    EXPECT_FALSE(view(Layer::BillingPanel)->isVisible());

    // The click has closed the panel, so it is opened again to look at the marks.
    c_->menus->showChangIpView();
    // The accent colour depends on the theme, so the marks must be redrawn when it changes. After
    // the flow row is clicked, ipBilling is false: in both themes the IP mark must have no accent
    // pixel and the flow mark at least one.
    for (const bool dark : {false, true}) {
      c_->chrome.setDark(dark);
      EXPECT_EQ(drawsIn(markOf("IpBillingRow"), ThemeColor::Accent, dark), s.ipBilling);
      EXPECT_EQ(drawsIn(markOf("FlowBillingRow"), ThemeColor::Accent, dark), !s.ipBilling);
    }
    c_->chrome.setDark(false);
  }
}

TEST_F(OverlaysTest, PauseConfirmationCloseChangesNothingConfirmSwitches) {
  start(true);
  int stops = 0;
  root_->services().events.subscribe<AutoProxyStopEvent>(
      root_.get(), [&](const AutoProxyStopEvent&) { ++stops; });
  // Sets the running state directly, with no real proxy run. In this state a click on the other
  // billing row asks first instead of switching.
  PartProbe::markAutoProxyRunning(*c_->autoProxy, true);

  // Its "Close", its close icon and a tap beside it only close the dialog.
  const std::function<void()> closers[] = {
      [&] { clickOn(dialogCard()->findChild<QWidget*>("PauseCloseButton")); },
      [&] { clickOn(dialogCard()->findChild<QWidget*>("PauseCloseIcon")); },
      [&] {
        clickAt({5, 5});
      },
  };
  for (const auto& close : closers) {
    c_->menus->showChangIpView();
    clickOn(find("FlowBillingRow"));
    // The closers dereference the card, so a dialog that did not open has to end the test here.
    ASSERT_NE(dialogCard(), nullptr);
    EXPECT_EQ(dialogCard()->width(), 360);
    EXPECT_EQ(dialogCard()->findChild<QLabel*>("PauseTip1")->text(),
              trKey("AutoProxyPauseBillingTip1"));
    close();
    EXPECT_EQ(dialogCard(), nullptr);
    EXPECT_TRUE(c_->account->isIpBilling().value());
    EXPECT_TRUE(c_->autoProxy->isAutoProxyRunning().value());
    EXPECT_TRUE(c_->chrome.isOpen(RootPageChrome::Menu::BillingPanel).value())
        << "the panel stays open";
  }

  // No call to show the panel is needed: it is still open after the last closer, as the loop has
  // just checked.
  clickOn(find("FlowBillingRow"));
  ASSERT_NE(dialogCard(), nullptr);
  clickOn(dialogCard()->findChild<QWidget*>("PauseConfirmButton"));
  EXPECT_EQ(dialogCard(), nullptr);
  EXPECT_FALSE(c_->account->isIpBilling().value());
  EXPECT_FALSE(c_->autoProxy->isAutoProxyRunning().value());
  EXPECT_FALSE(c_->chrome.isOpen(RootPageChrome::Menu::BillingPanel).value());
  // The event may arrive after the click returns, hence the wait. The counter has run since the
  // start of the test, so a stop counted during the three closings would be in it too.
  EXPECT_TRUE(waitUntil([&] { return stops == 1; }));
}

TEST_F(OverlaysTest, PersonalCenterRowsFollowThePointerAndAct) {
  start(true);
  c_->chrome.close(RootPageChrome::Overlay::NoticeCard);  // it lies over the panel's header
  c_->menus->showPersonalCenterView();
  const LoginInfoModel info = *c_->account->loginModel().value().info;
  // Read through the "text" property because find() without a type gives a plain QWidget, whatever
  // label class is behind the name.
  EXPECT_EQ(plain(find("PersonalCenterName")->property("text").toString()), info.username);
  EXPECT_EQ(plain(find("PersonalCenterEmail")->property("text").toString()), info.email);

  const auto hovered = [this](const char* row) { return find(row)->property("hovered").toBool(); };
  pointAt(find("LanguageRow"));
  EXPECT_TRUE(hovered("LanguageRow"));
  EXPECT_TRUE(view(Layer::LanguageMenu)->isVisible());
  // Moving from the language row to its neighbour must both pass the highlight on and take the
  // language menu away, since that menu was opened by hovering and not by a click.
  pointAt(find("ReferralRow"));
  EXPECT_FALSE(hovered("LanguageRow"));
  EXPECT_TRUE(hovered("ReferralRow"));
  EXPECT_FALSE(view(Layer::LanguageMenu)->isVisible());
  pointAt(find("PartnerRow"));
  EXPECT_FALSE(hovered("ReferralRow"));
  EXPECT_TRUE(hovered("PartnerRow"));

  clickOn(find("ReferralRow"));
  // An ASSERT, because front() on an empty list is undefined.
  ASSERT_EQ(browser_.opened.size(), 1);
  EXPECT_EQ(browser_.opened.front().toString(),
            QString::fromUtf8(build::kWebsiteUrl) + "/center.html?type=Referral");
  clickOn(find("CopyEmailButton"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), info.email);
  clickOn(find("PartnerRow"));
  EXPECT_TRUE(view(Layer::PartnerView)->isVisible());
  EXPECT_TRUE(c_->chrome.isOpen(RootPageChrome::Menu::PersonalCenter).value());
  clickOn(find("PartnerCloseButton"));
  EXPECT_FALSE(view(Layer::PartnerView)->isVisible());

  // Hovering brings the language menu up first, so the sign-out starts with both menus open and
  // has to leave both closed.
  pointAt(find("LanguageRow"));
  clickOn(find("LogOutRow"));
  EXPECT_FALSE(c_->chrome.isOpen(RootPageChrome::Menu::PersonalCenter).value());
  EXPECT_FALSE(c_->chrome.isOpen(RootPageChrome::Menu::Language).value());
  EXPECT_FALSE(c_->account->isLogin().value());
  // The panel can still be shown when signed out; it then has placeholders in place of the old
  // account's name and e-mail.
  c_->menus->showPersonalCenterView();
  EXPECT_EQ(plain(find("PersonalCenterName")->property("text").toString()), "--");
  EXPECT_EQ(plain(find("PersonalCenterEmail")->property("text").toString()), "--");

  clickOn(find("RedeemCdkeyRow"));
  EXPECT_FALSE(c_->chrome.isOpen(RootPageChrome::Menu::PersonalCenter).value());
}

// A long e-mail and user name are cut, and the pointer shows them whole.
TEST_F(OverlaysTest, LongAccountTextsAreCutWithAnEllipsis) {
  start(true);
  LoginModel account = c_->account->loginModel().value();
  // 60 letters and the 12 characters of "@example.com" make 72, too long for the panel's width.
  account.info->email = QString(60, QLatin1Char('m')) + "@example.com";
  account.info->username = QString(40, QLatin1Char('n'));
  PartProbe::showAccount(*c_->account, account);
  c_->menus->showPersonalCenterView();
  auto* email = find<ElidedLabel>("PersonalCenterEmail");
  EXPECT_TRUE(email->shownText().endsWith(QChar(0x2026)));
  EXPECT_LE(placeOf(email).right(), placeOf(view(Layer::PersonalCenter)).right());

  // Gives the label's tip, or an empty string if it shows none. An earlier tip is hidden and
  // waited out first, because QToolTip hides with a delay and the old text could be taken for this
  // label's. EXPECT is used since ASSERT cannot stand in a lambda that returns a value.
  const auto tipOf = [](QWidget* label) {
    QToolTip::hideText();
    EXPECT_TRUE(waitUntil([] { return !QToolTip::isVisible(); }));
    const QPoint at = label->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, label->mapToGlobal(at));
    // sendEvent() delivers before it returns, so the tip can be read straight away without resting
    // the pointer for the usual delay.
    QApplication::sendEvent(label, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(plain(tipOf(email)), account.info->email);
  auto* name = qobject_cast<FitLabel*>(onScreen("UserName"));
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->shownText().endsWith(QChar(0x2026)));
  EXPECT_EQ(tipOf(name), account.info->username);
  EXPECT_EQ(tipOf(labelIn<ElidedLabel>("RedeemCdkeyRow", "PersonalCenterRowText")), QString())
      << "a whole text has no tip";
}

TEST_F(OverlaysTest, ChoosingALanguageRelabelsTheOpenOverlaysAtOnce) {
  start(true);
  c_->menus->showPersonalCenterView();
  // A second overlay is opened beside the personal centre, so the relabelling is checked in two
  // separate places.
  c_->chrome.open(RootPageChrome::Menu::DefaultBilling);
  pointAt(find("LanguageRow"));
  ASSERT_TRUE(view(Layer::LanguageMenu)->isVisible());

  // Reads the labels anew at each call: two from the personal centre and one from the default
  // billing menu.
  const auto texts = [&] {
    return QStringList{
        plain(labelIn<ElidedLabel>("RedeemCdkeyRow", "PersonalCenterRowText")->text()),
        find("PersonalCenterEmailCaption")->property("text").toString(),
        find<QPushButton>("DefaultBilling_ip")->text()};
  };
  const QStringList english = texts();
  EXPECT_EQ(english, (QStringList{"Redeem Cdkey", "Email:", "IP billing"}));

  clickOn(find("Language_zh"));
  EXPECT_EQ(c_->chrome.languageCode().value(), "zh");
  // The wait ends as soon as one of the three texts differs; the next check then demands all
  // three. trKey() is called after the switch, so it answers in the new language.
  EXPECT_TRUE(waitUntil([&] { return texts() != english; }));
  EXPECT_EQ(texts(), (QStringList{trKey("Redeem Cdkey"), trKey("Email:"), trKey("IP billing")}));
  // Guards the comparison above, which would say little if trKey() merely handed back its key.
  EXPECT_NE(trKey("Redeem Cdkey"), "Redeem Cdkey");
  EXPECT_TRUE(view(Layer::LanguageMenu)->isVisible()) << "the language menu stays open";
  EXPECT_TRUE(view(Layer::PersonalCenter)->isVisible());
  EXPECT_EQ(find<QPushButton>("Language_zh")->text(), QString::fromUtf8("中文繁體"));

  clickOn(find("Language_en"));
  EXPECT_TRUE(waitUntil([&] { return texts() == english; }));
  EXPECT_EQ(find<QPushButton>("Language_en")->text(), "English");
}

TEST_F(OverlaysTest, NoticeCardButtons) {
  start(true);
  EXPECT_EQ(find<ElidedLabel>("NoticeTitle")->text(), c_->providerData->noticeTitle().value());
  // Without this, an empty title on both sides would pass the comparison above.
  EXPECT_FALSE(c_->providerData->noticeTitle().value().isEmpty());
  EXPECT_EQ(find("NoticeKnownButton")->size(), QSize(88, 30));
  for (const char* hides : {"NoticeKnownButton", "NoticeCloseButton"}) {
    // Each button hides the card, so it is opened again for the next one. Neither may lead to the
    // messages, unlike the details button below.
    c_->chrome.open(RootPageChrome::Overlay::NoticeCard);
    clickOn(find(hides));
    EXPECT_FALSE(view(Layer::NoticeCard)->isVisible()) << hides;
    EXPECT_FALSE(c_->chrome.isOpen(RootPageChrome::Overlay::Messages).value()) << hides;
  }
  c_->chrome.open(RootPageChrome::Overlay::NoticeCard);
  clickOn(find("NoticeDetailsButton"));
  EXPECT_FALSE(c_->chrome.isOpen(RootPageChrome::Overlay::NoticeCard).value());
  EXPECT_TRUE(c_->chrome.isOpen(RootPageChrome::Overlay::Messages).value());
  EXPECT_TRUE(c_->chrome.autoSelectMessage().value());
}

TEST_F(OverlaysTest, ActivityPopUpClosesOnlyByItsPictureOrItsButton) {
  const std::string picture = provider_.standin().accountApiUrl() + "/assets/popup.svg";
  // Set before start(), so that the advert is already in place when the page asks the provider for
  // its content.
  provider_.standin().account().content.setAdvert(nlohmann::ordered_json{
      {"id", 3}, {"img", picture}, {"jump_url", "https://example.com/offer"}});
  start(true);
  ASSERT_TRUE(
      waitUntil([&] { return c_->chrome.isOpen(RootPageChrome::Overlay::ActivePopup).value(); }));
  c_->chrome.close(RootPageChrome::Overlay::NoticeCard);
  QWidget* image = find("ActivePopupPicture");
  QWidget* close = find("ActivePopupCloseButton");
  // The picture spans 400 to 800 across and 150 to 570 down, the middle of a 1200 by 720 window.
  // The button ends at 770 + 30 = 800, flush with the picture's right edge, and so lies on top of
  // the picture.
  EXPECT_EQ(placeOf(image), QRect(400, 150, 400, 420));
  EXPECT_EQ(placeOf(close), QRect(770, 200, 30, 30));
  EXPECT_TRUE(waitUntil([&] {
    return !image->findChild<NetworkImage*>()->pixmap().isNull() &&
           image->findChild<NetworkImage*>()->address().toString().toStdString() == picture;
  }));

  clickAt({60, 60});
  EXPECT_TRUE(view(Layer::ActivePopup)->isVisible()) << "the dim layer does nothing";
  pointAt(close);
  EXPECT_TRUE(close->property("hovered").toBool());
  clickOn(close);
  EXPECT_FALSE(c_->chrome.isOpen(RootPageChrome::Overlay::ActivePopup).value());
  EXPECT_TRUE(browser_.opened.isEmpty());

  c_->chrome.open(RootPageChrome::Overlay::ActivePopup);
  // A point low on the left of the picture, away from the close button, which covers 370 to 400
  // across and 50 to 80 down within it.
  clickOn(image, {40, 300});
  EXPECT_FALSE(c_->chrome.isOpen(RootPageChrome::Overlay::ActivePopup).value());
  EXPECT_EQ(browser_.opened, QList<QUrl>{QUrl("https://example.com/offer")});
}

TEST_F(OverlaysTest, PartnersPanelRowsOpenTheirPagesAlsoWithoutALogo) {
  const std::string logo = provider_.standin().accountApiUrl() + "/assets/partner-1.svg";
  // Three cases: a complete partner, one whose logo cannot be loaded, and one without a page to
  // open.
  provider_.standin().account().content.setPartners(nlohmann::ordered_json::array({
      {{"id", 1}, {"img", logo}, {"jump_url", "https://example.com/p1"}},
      {{"id", 2}, {"img", "http://127.0.0.1:1/gone.svg"}, {"jump_url", "https://example.com/p2"}},
      {{"id", 3}, {"img", logo}},
  }));
  start(true);
  ASSERT_TRUE(waitUntil([&] { return c_->providerData->partnerList().size() == 3; }));
  c_->chrome.close(RootPageChrome::Overlay::NoticeCard);
  c_->chrome.open(RootPageChrome::Overlay::Partners);
  // The rows count from 0 while the ids count from 1, so PartnerRow_2 is the partner with id 3.
  ASSERT_NE(find("PartnerRow_2"), nullptr);
  for (const char* name : {"PartnerRow_0", "PartnerRow_1", "PartnerRow_2"}) {
    EXPECT_EQ(find(name)->height(), 120) << name;
  }
  const auto logoOf = [&](const char* row) { return find(row)->findChild<NetworkImage*>(); };
  // The logo sits 5 inside its row at the top and bottom: the row starts at 65 and is 120 high,
  // which leaves 120 - 2 * 5 = 110.
  EXPECT_EQ(placeOf(logoOf("PartnerRow_0")), QRect(620, 65 + 5, 560, 110));
  EXPECT_TRUE(waitUntil([&] { return !logoOf("PartnerRow_0")->pixmap().isNull(); }));
  EXPECT_TRUE(logoOf("PartnerRow_1")->pixmap().isNull()) << "a failed logo leaves the row empty";

  // Clicked out of order, so the list shows that each address belongs to its own row. Three clicks
  // give two addresses, because PartnerRow_2 has no jump_url and must open nothing.
  clickOn(find("PartnerRow_1"));
  clickOn(find("PartnerRow_2"));
  clickOn(find("PartnerRow_0"));
  EXPECT_EQ(browser_.opened,
            (QList<QUrl>{QUrl("https://example.com/p2"), QUrl("https://example.com/p1")}));

  EXPECT_TRUE(view(Layer::PartnerView)->graphicsEffect()->isEnabled());
  c_->chrome.setDark(true);
  EXPECT_FALSE(view(Layer::PartnerView)->graphicsEffect()->isEnabled()) << "no shadow in the dark";
  clickOn(find("PartnerCloseButton"));
  EXPECT_FALSE(c_->chrome.isOpen(RootPageChrome::Overlay::Partners).value());
}

// A notice the start raises is seen: the start's loading (the stored
// sign-in) covers it, and it shows again once that loading is over.
class StartNoticeTest : public RootPageTest {};

TEST_F(StartNoticeTest, TheRebuiltPortTableIsToldAfterTheStartsLoading) {
  ASSERT_TRUE(store_.isValid());
  // The page is put together by hand here, because the stored values below have to be written
  // after the services exist and before build() starts the page.
  root_ = std::make_unique<MyApp>(AppOptions{.settingsFile = store_.path() + "/settings.ini",
                                             .ports = {kEngineApiPort, test::freeUdpPort()}});
  test::storeSignIn(root_->services().repository, root_->services().storage, kUser, kPassword);
  // Text that cannot be read as a port table, which makes the start rebuild the table and raise
  // the notice.
  root_->services().storage.writeSetting(setting::kPortForwardListData, "{not a table");
  root_->resize(1200, 720);
  root_->build(englishLocale());
  root_->show();
  OverlayWidget* overlay = root_->overlay();
  // Loading and notices share one overlay, so both the mode and the text are checked to be sure
  // that this notice is the one on show.
  ASSERT_TRUE(waitUntil([&] {
    return overlay->mode() == OverlayWidget::Mode::Toast &&
           overlay->text() == trKey("The port table was rebuilt");
  }));
  // Being signed in by the time the notice is found shows the order: the sign-in came first and
  // did not swallow the notice.
  EXPECT_TRUE(root_->homePage()->controller()->account->isLogin().value())
      << "seen after the sign-in's loading";
}

}  // namespace
}  // namespace kiv::ui
