// The sign-in dialog in the real root page, against the stand-in provider:
// it opens by itself for a signed-out user, mirrors the controller's fields,
// signs in with a password or through the stand-in's browser page, closes
// on success, leads to the registration dialog, and after a sign-out shows
// the e-mail without the password.
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/my_app.h"
#include "common/services.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/view/home_page.h"
#include "pages/login/view/login_page.h"
#include "support/ports.h"
#include "support/process.h"
#include "support/qstring_printer.h"
#include "support/recording_browser.h"
#include "support/standin_provider.h"
#include "utils/local_storage.h"
#include "utils/login_input_filter.h"
#include "widget/dialog_host.h"
#include "widget/overlay_widget.h"

namespace kiv::ui {
namespace {

using test::waitUntil;
using namespace std::chrono_literals;

// The dropped range is U+4E00 to U+9FA5, both ends included: of the three characters at its edges
// only U+9FA6 survives. Kana, Hangul and full-width punctuation lie outside it and pass unchanged.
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
    // The settings live in a fresh temporary directory, so no earlier sign-in is remembered and
    // the start is a signed-out one.
    root_ = std::make_unique<MyApp>(AppOptions{.settingsFile = store_.path() + "/settings.ini",
                                               .ports = {kEngineApiPort, test::freeUdpPort()}});
    root_->resize(1200, 720);
    root_->build(englishLocale());
    root_->show();
    controller_ = root_->homePage()->controller();
  }

  // The window goes while the provider, the settings directory and the browser recorder still
  // exist, since it may use them until it is destroyed.
  void TearDown() override { root_.reset(); }

  LocalStorage& storage() { return root_->services().storage; }
  QString uuid() { return controller_->uuid(); }

  // The dialog that the signed-out start opened.
  LoginPage* openedPage() {
    // A fatal assertion cannot be used in a function that returns a value, so a timeout yields
    // null here and the tests check the result themselves.
    EXPECT_TRUE(waitUntil([&] { return root_->homePage()->loginPage() != nullptr; }));
    return root_->homePage()->loginPage();
  }

  int openDialogs() const { return root_->dialogs()->depth(); }
  int countOf(const std::string& path) { return provider_.countOf(path); }

  // Declared ahead of root_ so that it exists before the application starts and outlives it.
  test::StandinProvider provider_;
  QTemporaryDir store_;
  test::RecordingBrowser browser_;
  std::unique_ptr<MyApp> root_;
  // Borrowed from the home page; not to be used after root_ is reset.
  HomePageController* controller_ = nullptr;
};

TEST_F(LoginPageTest, OpensOnceForASignedOutStartAndMirrorsTheFields) {
  LoginPage* page = openedPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->size(), QSize(LoginPage::kWidth, LoginPage::kHeight));
  // The dialog is already open, so these two requests must not stack another one on it.
  controller_->dialogs->showLoginPage();
  controller_->dialogs->showLoginPage();
  // A fixed wait, because there is no condition to wait for when nothing should happen; it gives a
  // wrongly opened second dialog time to appear.
  QTest::qWait(50);
  EXPECT_EQ(openDialogs(), 1);

  page->emailField()->setFocus();
  // An input method left on commits an ideograph between typed letters.
  QTest::keyClicks(page->emailField(), "al");
  // Text committed by an input method does not arrive as key presses, so a filter on keys alone
  // would miss it. The field receives "al", the ideograph and "ice", and must hold "alice".
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("中"));
  QCoreApplication::sendEvent(page->emailField(), &commit);
  QTest::keyClicks(page->emailField(), "ice");
  EXPECT_EQ(page->emailField()->text(), "alice");
  EXPECT_EQ(controller_->dialogFields.loginEmailController.text(), "alice");
  EXPECT_TRUE(controller_->accountDialogs.isFocused(AccountDialogState::Field::LoginEmail).value());
  // The other direction: a change made in the controller has to reach the field.
  controller_->dialogFields.loginPasswordController.setText("pw");
  EXPECT_EQ(page->passwordField()->text(), "pw");

  EXPECT_EQ(page->passwordField()->echoMode(), QLineEdit::Password);
  QTest::mouseClick(page->eyeButton(), Qt::LeftButton);
  EXPECT_FALSE(
      controller_->accountDialogs.obscuresPassword(AccountDialogState::Dialog::SignIn).value());
  EXPECT_EQ(page->passwordField()->echoMode(), QLineEdit::Normal);
}

TEST_F(LoginPageTest, RefusalKeepsTheDialogAndSuccessClosesIt) {
  LoginPage* page = openedPage();
  ASSERT_NE(page, nullptr);
  // Empty fields are not stopped in the dialog; the request goes out and the refusal comes from
  // the provider.
  QTest::mouseClick(page->loginButton(), Qt::LeftButton);  // both fields empty
  ASSERT_TRUE(waitUntil([&] { return provider_.requestFor("/api/login").has_value(); }));
  ASSERT_TRUE(waitUntil([&] { return root_->overlay()->text().endsWith("\n-login-"); }));
  // Comparing with the pointer taken earlier shows that the same dialog stayed, not that a new one
  // replaced it.
  EXPECT_EQ(root_->homePage()->loginPage(), page);

  QTest::keyClicks(page->emailField(), "alice@example.com");
  QTest::keyClicks(page->passwordField(), "secret-pw");
  QTest::mouseClick(page->loginButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return root_->homePage()->loginPage() == nullptr; }));
  EXPECT_TRUE(controller_->account->isLogin().value());
  // The sign-in must be in the stored settings too, not just in the controller's live state.
  EXPECT_TRUE(storage().getIsLogin());
}

TEST_F(LoginPageTest, BrowserSignInOnTheStandinsPagePollsUntilDoneEvenAfterTheDialogCloses) {
  LoginPage* page = openedPage();
  ASSERT_NE(page, nullptr);
  // Two clicks hand the page to the browser twice; the second is not swallowed because a poll is
  // already running.
  QTest::mouseClick(page->googleButton(), Qt::LeftButton);
  QTest::mouseClick(page->googleButton(), Qt::LeftButton);
  ASSERT_EQ(browser_.opened.size(), 2);
  const QUrl signInPage = browser_.opened.front();
  EXPECT_EQ(signInPage.toString(), QString::fromStdString(provider_.standin().accountApiUrl()) +
                                       "/web/googlelogin?device=" + uuid());
  EXPECT_TRUE(controller_->account->googleLoginPoll().isRunning());

  // A click outside the card closes the dialog; the poll goes on, and "not
  // yet" answers are silent.
  QTest::mouseClick(root_->findChild<QWidget*>("DialogBarrier"), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(waitUntil([&] { return root_->homePage()->loginPage() == nullptr; }));
  ASSERT_TRUE(waitUntil([&] { return countOf("/api/google_login_status") >= 2; }));
  EXPECT_TRUE(controller_->account->googleLoginPoll().isRunning());
  EXPECT_FALSE(controller_->account->isLogin().value());
  EXPECT_EQ(root_->overlay()->mode(), OverlayWidget::Mode::Hidden);

  // The user picks the account on the page the browser was given.
  const auto shown = test::runProcess({"curl", "-s", signInPage.toString().toStdString()}, 10s);
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_NE(shown.out.find("alice@example.com"), std::string::npos) << shown.out;
  // Sends the choice as a form. The device moves from the query into the body, so the query is cut
  // off the address, and the page's own output is discarded so that the standard output holds just
  // the status code.
  const auto chosen = test::runProcess(
      {"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "-d",
       "device=" + uuid().toStdString(), "--data-urlencode", "user=alice@example.com",
       signInPage.adjusted(QUrl::RemoveQuery).toString().toStdString()},
      10s);
  EXPECT_EQ(chosen.out, "200") << chosen.err;
  // Nothing tells the application about the choice directly; it learns of it from a later status
  // poll, which then has to stop by itself.
  ASSERT_TRUE(waitUntil([&] { return controller_->account->isLogin().value(); }));
  EXPECT_TRUE(waitUntil([&] { return !controller_->account->googleLoginPoll().isRunning(); }));
  EXPECT_EQ(openDialogs(), 0) << "nothing to close";
}

TEST_F(LoginPageTest, RegisterLinkSwapsTheDialogAndLogInLinkSwapsItBack) {
  LoginPage* page = openedPage();
  ASSERT_NE(page, nullptr);
  QTest::mouseClick(page->registerLink(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return root_->dialogs()->cardOf(DialogKind::Register) != nullptr; }));
  EXPECT_EQ(root_->homePage()->loginPage(), nullptr);
  // A depth of one shows that the registration dialog took the place of the sign-in dialog instead
  // of lying on top of it.
  EXPECT_EQ(openDialogs(), 1);
  auto* signInLink = root_->dialogs()->topCard()->findChild<QPushButton*>("SignInLink");
  ASSERT_NE(signInLink, nullptr);
  QTest::mouseClick(signInLink, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return root_->homePage()->loginPage() != nullptr; }));
  EXPECT_EQ(openDialogs(), 1);
}

// The next person at the machine finds the e-mail but not the password.
TEST_F(LoginPageTest, AfterSignOutTheDialogKeepsTheEmailButNotThePassword) {
  LoginPage* page = openedPage();
  ASSERT_NE(page, nullptr);
  QTest::keyClicks(page->emailField(), "alice@example.com");
  QTest::keyClicks(page->passwordField(), "secret-pw");
  QTest::mouseClick(page->loginButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return root_->homePage()->loginPage() == nullptr; }));
  controller_->logout();
  // Opened explicitly, so the test does not depend on the sign-out bringing the dialog up.
  controller_->dialogs->showLoginPage();
  ASSERT_TRUE(waitUntil([&] { return root_->homePage()->loginPage() != nullptr; }));
  // Fetched anew, because the pointer taken at the start belongs to the dialog that closed on
  // sign-in.
  EXPECT_EQ(root_->homePage()->loginPage()->emailField()->text(), "alice@example.com");
  EXPECT_EQ(root_->homePage()->loginPage()->passwordField()->text(), "");
}

}  // namespace
}  // namespace kiv::ui
