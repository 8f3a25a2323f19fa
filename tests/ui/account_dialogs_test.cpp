// The registration, CD-key and feedback dialogs in the real root page,
// against the stand-in provider, and the CJK filter of every account field
// for typed, pasted and input-method texts.
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>

#include "lang/translation_mgr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/personal_center_part.h"
#include "pages/home/view/home_cdk_view.h"
#include "pages/home/view/home_newfeedback_view.h"
#include "pages/login/view/login_page.h"
#include "pages/login/view/register_page.h"
#include "support/dialogs_root_fixture.h"
#include "support/qstring_printer.h"

namespace kiv::ui {
namespace {

// How a text reaches a field.
enum class Entry { Typed, Pasted, InputMethod };

// Key presses that carry the character, as a keyboard layout of that
// script sends them (QTest only types ASCII).
void type(QWidget* field, const QString& text) {
  // Each QChar goes out as its own press and release, so a character outside the basic plane would
  // arrive as two halves. The texts of the table below stay within that plane.
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(field, &press);
    QCoreApplication::sendEvent(field, &release);
  }
}

// Inserts at the cursor and does not clear the field first. Callers that compare the whole text
// afterwards need a field that starts empty.
void enter(QLineEdit* field, Entry entry, const QString& text) {
  field->setFocus();
  switch (entry) {
    case Entry::Typed:
      type(field, text);
      break;
    case Entry::Pasted:
      // Going through the clipboard and the paste shortcut exercises the field's own paste
      // handling, which setText on the field would bypass.
      QGuiApplication::clipboard()->setText(text);
      QTest::keySequence(field, QKeySequence::Paste);
      break;
    case Entry::InputMethod: {
      QInputMethodEvent commit;
      // A commit string is finished text, so a single event delivers all of it with no composing
      // stage before it.
      commit.setCommitString(text);
      QCoreApplication::sendEvent(field, &commit);
      break;
    }
  }
}

// Whether a field shows its whole hint: the hint fits the room its style
// leaves for text (a line edit keeps two pixels free on either side).
bool showsWholeHint(QLineEdit* field) {
  QStyleOptionFrame option;
  option.initFrom(field);
  option.rect = field->rect();
  // The style takes the frame off the rectangle when it works out the contents, so the width must
  // be set before subElementRect is asked.
  option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
  const QRect room = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
  // With 200 pixels of room, a hint of up to 196 pixels counts as shown whole.
  return field->fontMetrics().horizontalAdvance(field->placeholderText()) <= room.width() - 4;
}

// One row of the filter table: text is entered by way of entry, and kept is what must remain. Both
// strings are read as UTF-8, and name becomes the last part of the case's name.
struct FilterCase {
  const char* name;
  Entry entry;
  const char* text;
  const char* kept;
};

class AccountFieldFilter : public DialogsRootTest,
                           public ::testing::WithParamInterface<FilterCase> {};

// Checks each field twice: what it displays, and what the controller behind it holds. A filter
// that cleaned the display alone would still hand the ideographs on to the code that reads the
// controller. For the first row, "ab中文cd" must become "abcd" in both places.
TEST_P(AccountFieldFilter, DropsCjkIdeographsOnly) {
  const QString text = QString::fromUtf8(GetParam().text);
  const QString kept = QString::fromUtf8(GetParam().kept);
  LoginPage* signIn = root_->homePage()->loginPage();
  const QList<std::pair<QLineEdit*, TextEditingController*>> signInFields{
      {signIn->emailField(), &controller_->dialogFields.loginEmailController},
      {signIn->passwordField(), &controller_->dialogFields.loginPasswordController}};
  for (const auto& [field, owner] : signInFields) {
    enter(field, GetParam().entry, text);
    EXPECT_EQ(field->text(), kept) << field->objectName().toStdString();
    EXPECT_EQ(owner->text(), kept) << field->objectName().toStdString();
  }

  controller_->dialogs->showRegisterPage();
  auto* registration = openCard<RegisterPage>(DialogKind::Register);
  ASSERT_NE(registration, nullptr);
  // Registration writes to the controllers of the login view model, while the sign-in fields above
  // use those in dialogFields, so neither loop covers the other's fields.
  LoginViewModel* form = controller_->loginViewModel;
  const QList<std::pair<QLineEdit*, TextEditingController*>> registerFields{
      {registration->emailField(), &form->emailController},
      {registration->passwordField(), &form->passwordController},
      {registration->codeField(), &form->codeController}};
  for (const auto& [field, owner] : registerFields) {
    enter(field, GetParam().entry, text);
    EXPECT_EQ(field->text(), kept) << field->objectName().toStdString();
    EXPECT_EQ(owner->text(), kept) << field->objectName().toStdString();
  }
  root_->dialogs()->closeTop();

  controller_->dialogs->showNewFeedbackviewAlert();
  auto* feedback = openCard<HomeNewfeedbackView>(DialogKind::Feedback);
  ASSERT_NE(feedback, nullptr);
  // This case has not signed in, which matters here: signing in fills the feedback's e-mail, and
  // the entered text would then join the address instead of standing alone.
  enter(feedback->emailField(), GetParam().entry, text);
  EXPECT_EQ(feedback->emailField()->text(), kept) << "the feedback's e-mail";
  EXPECT_EQ(controller_->feedbackViewModel->feedbackEmailController.text(), kept);
}

// GoogleTest accepts only letters, digits and underscores in the names the last argument returns,
// and they must be unique within the table. Hence "input_method" with an underscore.
INSTANTIATE_TEST_SUITE_P(
    Table, AccountFieldFilter,
    ::testing::Values(FilterCase{"typed", Entry::Typed, "ab中文cd", "abcd"},
                      FilterCase{"pasted", Entry::Pasted, "ab中文cd", "abcd"},
                      FilterCase{"input_method", Entry::InputMethod, "ab中文cd", "abcd"},
                      // The range's two ends go, the next character stays.
                      FilterCase{"range_ends", Entry::Pasted, "\u4e00x\u9fa5\u9fa6", "x\u9fa6"},
                      // Kana, Hangul and full-width punctuation are no ideographs.
                      FilterCase{"kana_hangul_punctuation", Entry::Pasted, "かな한글！，",
                                 "かな한글！，"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogsRootTest, RegistrationChecksItsFieldsThenSignsTheNewAccountIn) {
  // Plants a text before the dialog opens, so that the check for an empty e-mail field further
  // down proves it was cleared and not merely never filled.
  controller_->loginViewModel->emailController.setText("left over");
  QTest::mouseClick(root_->homePage()->loginPage()->registerLink(), Qt::LeftButton);
  auto* page = openCard<RegisterPage>(DialogKind::Register);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->size(), QSize(RegisterPage::kWidth, RegisterPage::kHeight));
  EXPECT_EQ(page->emailField()->text(), "") << "each opening starts empty";
  // The stand-in's captcha is an SVG picture in a data address.
  ASSERT_TRUE(waitUntil([&] { return !page->captchaPicture()->pixmap().isNull(); }));
  const QString captchaId = controller_->loginViewModel->captchaId.value();

  QTest::mouseClick(page->signUpButton(), Qt::LeftButton);
  EXPECT_EQ(toast(), "Please enter email address");
  QTest::keyClicks(page->emailField(), "new@user.example");
  QTest::keyClicks(page->passwordField(), "hunter22");
  // E-mail and password are filled by now and the captcha code is the one field still empty, so
  // the toast expected next is the answer to a missing code, whatever its wording suggests.
  QTest::mouseClick(page->signUpButton(), Qt::LeftButton);
  EXPECT_EQ(toast(), "Please enter confirmPassword");
  // Both refusals must come from the form itself, before any request goes out.
  EXPECT_EQ(countOf("/api/register"), 0);

  const auto answer = provider_.standin().account().captchas.textOf(captchaId.toStdString());
  ASSERT_TRUE(answer.has_value());
  QTest::keyClicks(page->codeField(), QString::fromStdString(*answer));
  QTest::mouseClick(page->signUpButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !isOpen(DialogKind::Register); }));
  EXPECT_TRUE(controller_->account->isLogin().value());
  // Compares with the address typed above, so a session of some other account would not pass.
  EXPECT_EQ(controller_->account->loginModel().value().info->email, "new@user.example");
}

TEST_F(DialogsRootTest, ReopenedRegistrationAsksForANewCaptchaAndOpensThePrivacyPolicy) {
  controller_->dialogs->showRegisterPage();
  auto* page = openCard<RegisterPage>(DialogKind::Register);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !page->captchaPicture()->pixmap().isNull(); }));
  // Any text will do here, as this form is never submitted. It serves to show what a refresh keeps
  // and what reopening clears.
  QTest::keyClicks(page->codeField(), "abcd");
  auto* refresh = child<QWidget>(page, "CaptchaRefresh");
  QTest::mouseClick(refresh, Qt::LeftButton);
  // The first captcha request came from opening the page and the second comes from this click;
  // reopening below makes the third.
  ASSERT_TRUE(waitUntil([&] { return countOf("/api/getCaptcha") == 2; }));
  EXPECT_EQ(page->codeField()->text(), "abcd") << "a new picture keeps the texts";

  auto* notice = child<QLabel>(page, "PrivacyNotice");
  // Emits the label's signal directly, which spares the test from finding where the link sits
  // within the wrapped text.
  emit notice->linkActivated(QStringLiteral("privacy"));
  EXPECT_EQ(browser_.opened, QList<QUrl>{QUrl("https://www.kivproxy.example/privacy_policy.html")});

  root_->dialogs()->closeTop();
  controller_->dialogs->showRegisterPage();
  // The page is looked up again because the old pointer belongs to the card that closeTop has just
  // closed.
  page = openCard<RegisterPage>(DialogKind::Register);
  EXPECT_EQ(page->codeField()->text(), "");
  EXPECT_TRUE(waitUntil([&] { return countOf("/api/getCaptcha") == 3; }));
}

TEST_F(DialogsRootTest, CdKeyDialogRefusesAnEmptyKeyAndClosesOnceRedeemed) {
  signIn();
  // As in the registration case, a text planted beforehand makes the check for an empty field
  // meaningful.
  controller_->dialogFields.cdkController.setText("typed before");
  controller_->personalCenter->redeemCdkey();
  auto* card = openCard<HomeCdkView>(DialogKind::CdKey);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->size(), QSize(HomeCdkView::kWidth, HomeCdkView::kHeight));
  EXPECT_EQ(card->keyField()->text(), "") << "each opening starts empty";
  for (const TextLocale& locale :
       {TextLocale{"en", ""}, TextLocale{"zh", "tw"}, TextLocale{"vi", ""}, TextLocale{"id", ""}}) {
    TranslationMgr::updateLocale(locale);
    // Delivers the pending language-change events at once, so that the hint is measured in the new
    // language and not in the one before.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_TRUE(showsWholeHint(card->keyField()))
        << card->keyField()->placeholderText().toStdString();
  }
  // The toasts compared below are English, so the language must be set back before the first
  // click.
  TranslationMgr::updateLocale(englishLocale());
  // Starts the count afresh for the last check, which expects 2: one request for the unknown key
  // and one for the accepted key. The empty key must send none.
  provider_.standin().requestLog().clear();
  QTest::mouseClick(card->confirmButton(), Qt::LeftButton);
  EXPECT_EQ(toast(), "please enter the Cdkey redeem code");

  QTest::keyClicks(card->keyField(), "NO-SUCH-KEY");
  QTest::mouseClick(card->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return toast().startsWith("Invalid CD key"); }));
  EXPECT_TRUE(isOpen(DialogKind::CdKey));

  // The refused dialog stays open, and the next key would otherwise be typed onto the text already
  // in the field.
  card->keyField()->clear();
  QTest::keyClicks(card->keyField(), "KIV-DEMO-0100");
  // Confirms with the Return key where the earlier attempts used the button, so both ways are
  // covered.
  QTest::keyClick(card->keyField(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return !isOpen(DialogKind::CdKey); }));
  EXPECT_EQ(toast(), "Exchange successfully");
  // The new balance is waited for separately, as the dialog's closing does not show that it has
  // arrived.
  EXPECT_TRUE(waitUntil([&] { return controller_->account->ipBalance().value() == 1100; }));
  EXPECT_EQ(countOf("/user/exchange_ent_cdk_to_ip"), 2);
}

TEST_F(DialogsRootTest, FeedbackDialogNeedsADescriptionAndKeepsItsTexts) {
  signIn();
  controller_->dialogs->showNewFeedbackviewAlert();
  auto* card = openCard<HomeNewfeedbackView>(DialogKind::Feedback);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->size(), QSize(HomeNewfeedbackView::kWidth, HomeNewfeedbackView::kHeight));
  EXPECT_EQ(card->emailField()->text(), kUser) << "filled at sign-in";
  // The e-mail is already filled, so the description is what this first attempt lacks.
  QTest::mouseClick(card->submitButton(), Qt::LeftButton);
  EXPECT_EQ(toast(), "\"Detailed description\" Can not be empty!");
  EXPECT_EQ(countOf("/api/feedback"), 0);

  card->contentField()->setFocus();
  QTest::keyClicks(card->contentField(), "Ports drop after an hour");
  // Typing must reach the view model straight away, before anything is submitted.
  EXPECT_EQ(controller_->feedbackViewModel->contentController.text(), "Ports drop after an hour");
  QTest::mouseClick(card->submitButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !isOpen(DialogKind::Feedback); }));
  EXPECT_EQ(toast(), "Feedback success");

  controller_->dialogs->showNewFeedbackviewAlert();
  card = openCard<HomeNewfeedbackView>(DialogKind::Feedback);
  // Unlike the registration and CD-key dialogs, this one comes back with its text, even after a
  // successful submission. The text outlives the closed card in the view model's
  // contentController.
  EXPECT_EQ(card->contentField()->toPlainText(), "Ports drop after an hour");
}

}  // namespace
}  // namespace kiv::ui
