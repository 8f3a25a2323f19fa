// The theme in the real root page, against the stand-in provider: every
// start is light, and flipping the controller's isDark restyles what is on
// screen (here the sign-in dialog, which opens by itself when signed out).
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/my_app.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/view/home_page.h"
#include "pages/login/view/login_page.h"
#include "support/debug_capture.h"
#include "support/ports.h"
#include "support/standin_provider.h"
#include "widget/dialog_host.h"
#include "widget/overlay_widget.h"
#include "widget/theme_icons.h"
#include "widget/theme_palette.h"
#include "widget/theme_style_sheet.h"

namespace kiv::ui {
namespace {

// Grabbing renders the widget with its children at once, so the pixel shows the state at the time
// of the call. The point indexes the grabbed image and matches widget coordinates at a device
// pixel ratio of 1.
QRgb pixelOf(QWidget* widget, QPoint at) { return widget->grab().toImage().pixel(at); }

// True when the icon draws some fully opaque pixel in `colour`.
bool drawsIn(const QIcon& icon, const QColor& colour) {
  // ARGB32 holds colours not multiplied by their alpha, so a pixel can be compared with rgba() as
  // it stands. The match is exact: a blended edge pixel doesn't count, a fully covered one does.
  const QImage image = icon.pixmap(18, 18).toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == colour.rgba()) return true;
    }
  }
  return false;
}

TEST(ThemeStyleSheet, NamesOnlyColoursOfTheTable) {
  // Made before the loop, so that what is logged while either sheet is built is there for the
  // check after it.
  test::DebugCapture capture;
  for (const bool dark : {false, true}) {
    const QString sheet = themeStyleSheet(dark);
    EXPECT_FALSE(sheet.isEmpty());
    EXPECT_FALSE(sheet.contains('@'));
    EXPECT_TRUE(sheet.contains(themeColor(ThemeColor::Card, dark).name()));
    EXPECT_TRUE(sheet.contains("#DialogBarrier")) << "the dim layer under every dialog";
    // An unclosed rule would swallow every rule after it.
    EXPECT_EQ(sheet.count('{'), sheet.count('}'));
  }
  EXPECT_TRUE(capture.startingWith("theme:").isEmpty()) << capture.lines().join('\n').toStdString();
}

class ThemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test goes on with a null root_.
    ASSERT_TRUE(store_.isValid());
    // The settings file lies in a temporary directory of this test's own, so no theme saved by
    // another run is read at the start.
    root_ = std::make_unique<MyApp>(AppOptions{.settingsFile = store_.path() + "/settings.ini",
                                               .ports = {kEngineApiPort, test::freeUdpPort()}});
    root_->resize(1000, 700);
    root_->build(englishLocale());
    root_->show();
    controller_ = root_->homePage()->controller();
  }

  // Destroys the page while the provider and the settings directory still exist. controller_ is
  // borrowed from the page and dangles from here on.
  void TearDown() override { root_.reset(); }

  test::StandinProvider provider_;
  QTemporaryDir store_;
  std::unique_ptr<MyApp> root_;
  HomePageController* controller_ = nullptr;
};

TEST_F(ThemeTest, FlippingIsDarkRestylesTheSignInDialog) {
  // The dialog opens some time after show(), so the test waits for it. The assertion also guards
  // the page pointer used below.
  ASSERT_TRUE(test::waitUntil([&] { return root_->homePage()->loginPage() != nullptr; }));
  LoginPage* page = root_->homePage()->loginPage();
  ASSERT_FALSE(controller_->chrome.isDark().value());

  // The first pass sets the value the flag already has and so checks the starting look. The third
  // shows that going back to light restyles as well.
  for (const bool dark : {false, true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    // Nothing waits between this call and the checks, so a restyle left to a later turn of the
    // event loop would fail them.
    controller_->chrome.setDark(dark);
    const auto colour = [dark](ThemeColor c) { return themeColor(c, dark).rgb(); };
    // Points clear of texts, borders and rounded corners.
    EXPECT_EQ(pixelOf(page, {page->width() - 8, page->height() / 2}), colour(ThemeColor::Card));
    QLineEdit* email = page->emailField();
    EXPECT_EQ(pixelOf(email, {email->width() - 8, email->height() / 2}),
              colour(ThemeColor::InputBackground));
    EXPECT_EQ(email->palette().color(QPalette::Text).rgb(), colour(ThemeColor::TextPrimary));
    QPushButton* login = page->loginButton();
    EXPECT_EQ(pixelOf(login, {6, login->height() / 2}), colour(ThemeColor::Accent));
    EXPECT_TRUE(drawsIn(page->eyeButton()->icon(), themeColor(ThemeColor::TextSecondary, dark)));
    EXPECT_EQ(root_->overlay()->style().background, themeColor(ThemeColor::ToastBackground, dark));
  }
}

TEST_F(ThemeTest, TheFocusedFieldsBorderFollowsTheControllersFlag) {
  ASSERT_TRUE(test::waitUntil([&] { return root_->homePage()->loginPage() != nullptr; }));
  QLineEdit* password = root_->homePage()->loginPage()->passwordField();
  // The middle of the top edge: the one-pixel border, clear of the corners.
  const QPoint edge(password->width() / 2, 0);
  // The focus mark is set in the controller's state, so the test doesn't depend on the window
  // having keyboard focus.
  AccountDialogState& marks = controller_->accountDialogs;
  for (const bool dark : {false, true}) {
    controller_->chrome.setDark(dark);
    // Clears the mark left by the pass before, or the dark pass would start with the focus border.
    marks.setFocused(AccountDialogState::Field::LoginPassword, false);
    EXPECT_EQ(pixelOf(password, edge), themeColor(ThemeColor::Border, dark).rgb());
    marks.setFocused(AccountDialogState::Field::LoginPassword, true);
    EXPECT_EQ(pixelOf(password, edge), themeColor(ThemeColor::InputFocusBorder, dark).rgb());
  }
}

}  // namespace
}  // namespace kiv::ui
