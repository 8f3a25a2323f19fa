// The whole window as a customer sees it, signed out and signed in, and every
// screen of a signed-in window in the four languages: 1200 x 720, drawn (not
// one colour), and different between the two themes. The pictures are saved
// under KIV_SHOT_DIR when it is set, for a person to look at.
#include <QImage>

#include <functional>

#include "host/first_frame_screenshot.h"
#include "lang/translation_mgr.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/navigation_part.h"
#include "pages/home/controller/root_menus_part.h"
#include "pages/home/viewmodel/left_navigation_view_model.h"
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
  c_->chrome.isDark = true;
  const QImage dark = shot(signedIn ? "signed-in-dark" : "signed-out-dark");
  for (const QImage* image : {&light, &dark}) {
    EXPECT_EQ(image->size(), QSize(1200, 720));
    EXPECT_FALSE(host::isMostlyOneColour(*image));
  }
  EXPECT_NE(light, dark);
}

INSTANTIATE_TEST_SUITE_P(Window, WindowScreenshots, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SignedIn" : "SignedOut"; });

// One screen of the signed-in window and how a customer gets there.
struct Screen {
  const char* name;
  std::function<void(HomePageController&)> open;
};

void showTab(HomePageController& c, int tab) {
  c.leftNavigationViewModel->leftNavigationClick(LeftNavigationViewModel::IspProxy);
  c.navigation->ispProxyTopNavigationClick(tab, c.chrome.isDark.value());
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

TEST_F(EveryScreen, IsDrawnInBothThemesInEveryLanguage) {
  start(true);
  c_->chrome.showNoticeCard = false;  // a customer closes it first
  const TextLocale locales[] = {{"en", ""}, {"zh", "tw"}, {"vi", ""}, {"id", ""}};
  for (const TextLocale& locale : locales) {
    TranslationMgr::updateLocale(locale);
    for (const Screen& screen : everyScreen()) {
      c_->menus->closeAllPopupView();
      c_->chrome.showPortForwardList = false;
      c_->chrome.showInvalidList = false;
      screen.open(*c_);
      QImage looks[2];
      for (const bool dark : {false, true}) {
        c_->chrome.isDark = dark;
        const QString name =
            QStringLiteral("%1-%2-%3")
                .arg(QLatin1String(screen.name), locale.languageCode, dark ? "dark" : "light");
        looks[dark] = shot(name.toLatin1().constData());
        EXPECT_FALSE(host::isMostlyOneColour(looks[dark])) << name.toStdString();
      }
      EXPECT_NE(looks[0], looks[1]) << screen.name << " " << locale.languageCode.toStdString();
    }
  }
  TranslationMgr::updateLocale(englishLocale());
}

}  // namespace
}  // namespace kiv::ui
