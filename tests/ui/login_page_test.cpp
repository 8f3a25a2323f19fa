// The sign-in dialog in the real root page, against the stand-in provider:
// it opens by itself for a signed-out user, mirrors the controller's fields,
// signs in with a password or through the browser, and closes on success.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/my_app.h"
#include "app/overlay_widget.h"
#include "common/services.h"
#include "kiv/build_settings.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/view/home_page.h"
#include "pages/login/view/login_page.h"
#include "support/ports.h"
#include "support/qstring_printer.h"
#include "support/standin_provider.h"
#include "utils/local_storage.h"
#include "utils/login_input_filter.h"
#include "widget/dialog_host.h"

// Takes the desktop's web addresses in place of a browser.
class RecordingBrowser : public QObject {
  Q_OBJECT
 public:
  RecordingBrowser() {
    QDesktopServices::setUrlHandler("http", this, "open");
    QDesktopServices::setUrlHandler("https", this, "open");
  }
  ~RecordingBrowser() override {
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("https");
  }
  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened.append(url); }
};

namespace kiv::ui {
namespace {

using test::waitUntil;

TEST(LoginInputFilter, DropsOnlyCjkIdeographs) {
  EXPECT_EQ(withoutCjkIdeographs(QString::fromUtf8("ab中文cd")), "abcd");
  const QString kept = QString::fromUtf8("かなカナ한글！，x");
  EXPECT_EQ(withoutCjkIdeographs(kept), kept);
  EXPECT_EQ(withoutCjkIdeographs(QString::fromUtf8("\u4e00\u9fa5\u9fa6")),
            QString::fromUtf8("\u9fa6"));
}

class LoginPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(store_.isValid());
    root_ = std::make_unique<MyApp>(AppOptions{.settingsFile = store_.path() + "/settings.ini",
                                               .ports = {kEngineApiPort, test::freeUdpPort()}});
    root_->resize(1200, 720);
    root_->build(englishLocale());
    root_->show();
    controller_ = root_->homePage()->controller();
  }

  void TearDown() override { root_.reset(); }

  LocalStorage& storage() { return root_->services().storage; }
  QString uuid() { return controller_->uuid(); }

  // The dialog that the signed-out start opened.
  LoginPage* openedPage() {
    EXPECT_TRUE(waitUntil([&] { return root_->homePage()->loginPage() != nullptr; }));
    return root_->homePage()->loginPage();
  }

  int openDialogs() const { return root_->dialogs()->depth(); }

  test::StandinProvider provider_;
  QTemporaryDir store_;
  RecordingBrowser browser_;
  std::unique_ptr<MyApp> root_;
  HomePageController* controller_ = nullptr;
};

TEST_F(LoginPageTest, OpensOnceForASignedOutStartAndMirrorsTheFields) {
  LoginPage* page = openedPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->size(), QSize(LoginPage::kWidth, LoginPage::kHeight));
  controller_->showLoginPage();
  controller_->showLoginPage();
  QTest::qWait(50);
  EXPECT_EQ(openDialogs(), 1);

  page->emailField()->setFocus();
  // An input method left on commits an ideograph between typed letters.
  QTest::keyClicks(page->emailField(), "al");
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("中"));
  QCoreApplication::sendEvent(page->emailField(), &commit);
  QTest::keyClicks(page->emailField(), "ice");
  EXPECT_EQ(page->emailField()->text(), "alice");
  EXPECT_EQ(controller_->loginEmailController.text(), "alice");
  EXPECT_TRUE(controller_->loginEmailFocused.value());
  controller_->loginPasswordController.setText("pw");
  EXPECT_EQ(page->passwordField()->text(), "pw");

  EXPECT_EQ(page->passwordField()->echoMode(), QLineEdit::Password);
  QTest::mouseClick(page->eyeButton(), Qt::LeftButton);
  EXPECT_FALSE(controller_->obscureLoginPassword.value());
  EXPECT_EQ(page->passwordField()->echoMode(), QLineEdit::Normal);
}

TEST_F(LoginPageTest, RefusalKeepsTheDialogAndSuccessClosesIt) {
  LoginPage* page = openedPage();
  ASSERT_NE(page, nullptr);
  QTest::mouseClick(page->loginButton(), Qt::LeftButton);  // both fields empty
  ASSERT_TRUE(waitUntil([&] { return provider_.requestFor("/api/login").has_value(); }));
  ASSERT_TRUE(waitUntil([&] { return root_->overlay()->text().endsWith("\n-login-"); }));
  EXPECT_EQ(root_->homePage()->loginPage(), page);

  QTest::keyClicks(page->emailField(), "alice@example.com");
  QTest::keyClicks(page->passwordField(), "secret-pw");
  QTest::mouseClick(page->loginButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return root_->homePage()->loginPage() == nullptr; }));
  EXPECT_TRUE(controller_->isLogin.value());
  EXPECT_TRUE(storage().getIsLogin());
}

TEST_F(LoginPageTest, BrowserSignInPollsUntilDoneEvenAfterTheDialogCloses) {
  LoginPage* page = openedPage();
  ASSERT_NE(page, nullptr);
  QTest::mouseClick(page->googleButton(), Qt::LeftButton);
  QTest::mouseClick(page->googleButton(), Qt::LeftButton);
  ASSERT_EQ(browser_.opened.size(), 2);
  EXPECT_EQ(browser_.opened.front().toString(),
            QString::fromUtf8(build::kWebsiteUrl) + "/web/googlelogin?device=" + uuid());
  EXPECT_TRUE(controller_->googleLoginPoll.isRunning());

  // A click outside the card closes the dialog; the poll goes on.
  QTest::mouseClick(root_->findChild<QWidget*>("DialogBarrier"), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(waitUntil([&] { return root_->homePage()->loginPage() == nullptr; }));
  ASSERT_TRUE(
      waitUntil([&] { return provider_.requestFor("/api/google_login_status").has_value(); }));
  EXPECT_TRUE(controller_->googleLoginPoll.isRunning());
  EXPECT_FALSE(controller_->isLogin.value());

  provider_.standin().account().sessions.markDeviceSignedIn(uuid().toStdString(),
                                                            "alice@example.com");
  ASSERT_TRUE(waitUntil([&] { return controller_->isLogin.value(); }));
  EXPECT_TRUE(waitUntil([&] { return !controller_->googleLoginPoll.isRunning(); }));
}

}  // namespace
}  // namespace kiv::ui

#include "login_page_test.moc"
