// The whole window as a customer sees it, signed out and signed in, and every
// screen of a signed-in window in the four languages: 1200 x 720, drawn (not
// one colour), different between the two themes, every list title whole with
// its sort icon and every port column with room for a whole port. The
// pictures are saved under KIV_SHOT_DIR when it is set, for a person to look
// at.
#include <QApplication>
#include <QDateTime>
#include <QHelpEvent>
#include <QImage>
#include <QToolButton>
#include <QToolTip>

#include <functional>

#include "host/first_frame_screenshot.h"
#include "lang/translation_mgr.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/navigation_part.h"
#include "pages/home/controller/root_menus_part.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxyTodayList_widget.h"
#include "pages/home/viewmodel/left_navigation_view_model.h"
#include "pages/home/viewmodel/today_list_cells.h"
#include "standin/user_lists.h"
#include "support/list_header_checks.h"
#include "support/root_page_fixture.h"
#include "support/today_list_probe.h"

namespace kiv::ui {
namespace {

class WindowScreenshots : public RootPageTest, public ::testing::WithParamInterface<bool> {
 protected:
  QImage shot(const char* name) {
    QTest::qWait(100);  // the pictures of the frame arrive from the stand-in
    const QImage image = root_->grab().toImage();
    if (const QString folder = qEnvironmentVariable("KIV_SHOT_DIR"); !folder.isEmpty()) {
      image.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
    return image;
  }
};

TEST_P(WindowScreenshots, AreDrawnInBothThemes) {
  const bool signedIn = GetParam();
  start(signedIn);
  const QImage light = shot(signedIn ? "signed-in-light" : "signed-out-light");
  c_->chrome.setDark(true);
  const QImage dark = shot(signedIn ? "signed-in-dark" : "signed-out-dark");
  for (const QImage* image : {&light, &dark}) {
    EXPECT_EQ(image->size(), QSize(1200, 720));
    EXPECT_FALSE(host::isMostlyOneColour(*image));
  }
  EXPECT_NE(light, dark);
}

INSTANTIATE_TEST_SUITE_P(Window, WindowScreenshots, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SignedIn" : "SignedOut"; });

// Signed out, the settings pane's top bar keeps the sign-in buttons' own
// sizes, and the sign-in dialog's title follows its close icon.
TEST_F(WindowScreenshots, SignedOutButtonsAndTheSignInDialogKeepTheirPlaces) {
  start(false);
  root_->dialogs()->closeTop();  // the start's own sign-in dialog
  c_->leftNavigationViewModel->leftNavigationClick(LeftNavigationViewModel::Setting);
  shot("signed-out-setting");
  QWidget* registerButton = onScreen("TopRegisterButton");
  ASSERT_NE(registerButton, nullptr);
  EXPECT_EQ(registerButton->size(), QSize(70, 28));
  EXPECT_EQ(onScreen("TopLogInButton")->height(), 28);

  c_->dialogs->showLoginPage();
  QWidget* title = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (title = onScreen("LoginTitle")) != nullptr; }));
  shot("sign-in");
  const QWidget* close = title->parentWidget()->findChild<QToolButton*>("CloseButton");
  EXPECT_LE(title->y() - close->geometry().bottom(), 24) << "no empty band above the title";
}

// Today lines as wide as the list shows them, as the provider sends them:
// long names, and a city whose direction controls would turn its text
// around ("evil.exe" drawn backwards before "txt").
constexpr char kTurnedCity[] = "\u202Eevil.exe\u202Ctxt";
void provideWideTodayLines(test::StandinProvider& provider) {
  standin::TodayEntry turned;
  turned.ip = "203.113.255.254";
  turned.serial = "SN-wide-1";
  turned.sn = turned.serial;
  turned.server = "gw-1";
  turned.country = "US";
  turned.state = "Rhode Island";
  turned.city = kTurnedCity;
  turned.postal = "02903-1234";
  turned.isp = "Standin Broadband Communications of Greater Providence";
  turned.bindTime = QDateTime::currentSecsSinceEpoch() - 60;
  standin::TodayEntry offline = turned;
  offline.ip = "198.51.100.7";
  offline.serial = "SN-wide-2";
  offline.sn = offline.serial;
  offline.city = "Providence";
  offline.online = false;
  for (const standin::TodayEntry& entry : {offline, turned}) {
    provider.standin().account().lists.addToday(RootPageTest::kUser, entry);
  }
}

// One screen of the signed-in window and how a customer gets there.
struct Screen {
  const char* name;
  std::function<void(HomePageController&)> open;
};

void showTab(HomePageController& c, int tab) {
  c.leftNavigationViewModel->leftNavigationClick(LeftNavigationViewModel::IspProxy);
  c.navigation->ispProxyTopNavigationClick(tab, c.chrome.isDark().value());
}

const std::vector<Screen>& everyScreen() {
  static const std::vector<Screen> screens{
      {"proxy-list", [](auto& c) { showTab(c, 1); }},
      {"today-list", [](auto& c) { showTab(c, 2); }},
      {"favorite-list", [](auto& c) { showTab(c, 3); }},
      {"auto-proxy", [](auto& c) { showTab(c, 4); }},
      {"api-proxy", [](auto& c) { showTab(c, 5); }},
      {"port-forward-list", [](auto& c) { c.dialogs->openPortForwardList(); }},
      {"invalid-list", [](auto& c) { today_probe::openInvalidList(c); }},
      {"personal-center", [](auto& c) { c.menus->showPersonalCenterView(); }},
      {"static-ips",
       [](auto& c) {
         c.leftNavigationViewModel->leftNavigationClick(LeftNavigationViewModel::StaticIPs);
       }},
      {"setting",
       [](auto& c) {
         c.leftNavigationViewModel->leftNavigationClick(LeftNavigationViewModel::Setting);
       }},
  };
  return screens;
}

class EveryScreen : public WindowScreenshots {};

// Every list on the screen, as it is laid out: its titles and its ports.
void expectListsFit(QWidget* root) {
  for (const SortListHeader* header : root->findChildren<SortListHeader*>()) {
    if (!header->isVisible()) continue;
    SCOPED_TRACE(header->parentWidget()->objectName().toStdString());
    test::expectTitlesWhole(*header);
    if (auto* rows =
            header->parentWidget()->findChild<RowTable*>(QString(), Qt::FindDirectChildrenOnly)) {
      test::expectWholePorts(*header, *rows);
    }
  }
}

TEST_F(EveryScreen, IsDrawnInBothThemesInEveryLanguage) {
  provideWideTodayLines(provider_);
  start(true);
  c_->chrome.close(RootPageChrome::Overlay::NoticeCard);  // a customer closes it first
  // The today list at its narrowest: wide lines and both tags.
  ASSERT_TRUE(waitUntil([&] { return today_probe::shown(*c_).size() == 2; }));
  today_probe::markBothTags(*c_, true);
  const TextLocale locales[] = {{"en", ""}, {"zh", "tw"}, {"vi", ""}, {"id", ""}};
  for (const TextLocale& locale : locales) {
    TranslationMgr::updateLocale(locale);
    for (const Screen& screen : everyScreen()) {
      c_->menus->closeAllPopupView();
      c_->chrome.close(RootPageChrome::Overlay::PortForwardList);
      c_->chrome.close(RootPageChrome::Overlay::InvalidList);
      screen.open(*c_);
      QImage looks[2];
      for (const bool dark : {false, true}) {
        c_->chrome.setDark(dark);
        const QString name =
            QStringLiteral("%1-%2-%3")
                .arg(QLatin1String(screen.name), locale.languageCode, dark ? "dark" : "light");
        looks[dark] = shot(name.toLatin1().constData());
        EXPECT_FALSE(host::isMostlyOneColour(looks[dark])) << name.toStdString();
        if (!dark) {
          SCOPED_TRACE(name.toStdString());
          expectListsFit(root_.get());
        }
      }
      EXPECT_NE(looks[0], looks[1]) << screen.name << " " << locale.languageCode.toStdString();
    }
  }
  TranslationMgr::updateLocale(englishLocale());
}

// A provider's text is drawn without its direction controls, in the cell
// and in the tooltip of the cut cell, while the entry keeps it as sent.
TEST_F(WindowScreenshots, TodayListDrawsAProvidersTextWithoutItsDirectionControls) {
  provideWideTodayLines(provider_);
  start(true);
  c_->chrome.close(RootPageChrome::Overlay::NoticeCard);
  showTab(*c_, 2);
  RowTable* rows = root_->findChild<IspProxyTodayListWidget*>()->table();
  ASSERT_TRUE(waitUntil([&] { return rows->model() && rows->model()->rowCount() == 2; }));
  QTest::qWait(50);
  const QModelIndex city = rows->model()->index(0, int(TodayColumn::City));
  EXPECT_EQ(city.data().toString(), "evil.exetxt");
  EXPECT_EQ(today_probe::shown(*c_).at(0).city, QString::fromUtf8(kTurnedCity))
      << "the entry keeps the provider's text";

  const QRect cell = rows->visualRect(city);
  ASSERT_LT(cell.width(), rows->fontMetrics().horizontalAdvance("evil.exetxt"))
      << "the city is cut";
  QHelpEvent help(QEvent::ToolTip, cell.center(), rows->viewport()->mapToGlobal(cell.center()));
  QApplication::sendEvent(rows->viewport(), &help);
  EXPECT_TRUE(waitUntil([] { return QToolTip::isVisible(); }));
  EXPECT_EQ(QToolTip::text(), "evil.exetxt") << "the pointer shows the cut text whole";
  shot("today-list-provider-texts");
}

}  // namespace
}  // namespace kiv::ui
