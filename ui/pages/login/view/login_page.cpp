#include "pages/login/view/login_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "kiv/build_settings.h"
#include "lang/tr.h"
#include "pages/home/controller/home_page_controller.h"
#include "utils/login_input_filter.h"
#include "widget/dialog_host.h"
#include "widget/svg_icon.h"

namespace kiv::ui {
namespace {

const QByteArray kEyeOpen = QByteArrayLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#8a8f99" stroke-width="2"><path d="M1 12s4-7 11-7 11 7 11 7-4 7-11 7S1 12 1 12z"/><circle cx="12" cy="12" r="3"/></svg>)");
const QByteArray kEyeClosed = QByteArrayLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#8a8f99" stroke-width="2"><path d="M1 12s4-7 11-7 11 7 11 7-4 7-11 7S1 12 1 12z"/><line x1="3" y1="3" x2="21" y2="21"/></svg>)");
const QByteArray kClose = QByteArrayLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" stroke="#8a8f99" stroke-width="2"><line x1="5" y1="5" x2="19" y2="19"/><line x1="19" y1="5" x2="5" y2="19"/></svg>)");

constexpr char kCardStyle[] = R"(
#LoginPage { background: palette(base); border-radius: 10px; }
#LoginPage QLabel#LoginTitle { font-size: 18px; font-weight: 600; }
#LoginPage QLineEdit { border: 1px solid #c9ced6; border-radius: 6px; padding: 6px 8px;
                       lineedit-password-character: 8226; }
#LoginPage QLineEdit[focused="true"] { border-color: #3b82f6; }
#LoginPage QPushButton { border-radius: 6px; padding: 8px; }
#LoginPage QPushButton#LoginButton { background: #3b82f6; color: white; border: none; }
#LoginPage QPushButton#GoogleButton { border: 1px solid #c9ced6; }
#LoginPage QToolButton { border: none; }
)";

// Mirrors a controller's text into a line edit and the user's typing back,
// dropping CJK ideographs as they are typed or pasted.
void bindText(QLineEdit* field, TextEditingController& text) {
  field->setText(text.text());
  QObject::connect(field, &QLineEdit::textEdited, field, [field, &text](const QString& typed) {
    const QString kept = withoutCjkIdeographs(typed);
    if (kept != typed) {
      const int caret = field->cursorPosition() - static_cast<int>(typed.size() - kept.size());
      field->setText(kept);
      field->setCursorPosition(qMax(0, caret));
    }
    text.setText(kept);
  });
  QObject::connect(&text, &TextEditingController::textChanged, field, [field](const QString& now) {
    if (field->text() != now) field->setText(now);
  });
}

}  // namespace

LoginPage::LoginPage(HomePageController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("LoginPage"));
  setStyleSheet(QString::fromLatin1(kCardStyle));
  buildLayout();
  bindFields();
  retranslate();
  setFocusProxy(emailField_);
}

void LoginPage::buildLayout() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 12, 24, 24);
  layout->setSpacing(12);

  closeButton_ = new QToolButton(this);
  closeButton_->setObjectName(QStringLiteral("CloseButton"));
  closeButton_->setIcon(svgIcon(kClose));
  closeButton_->setCursor(Qt::PointingHandCursor);
  connect(closeButton_, &QToolButton::clicked, this, &LoginPage::closeDialog);
  layout->addWidget(closeButton_, 0, Qt::AlignRight);
  layout->addStretch(1);

  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("LoginTitle"));
  title_->setAlignment(Qt::AlignCenter);
  layout->addWidget(title_);
  layout->addSpacing(8);

  emailField_ = new QLineEdit(this);
  emailField_->setObjectName(QStringLiteral("EmailField"));
  layout->addWidget(emailField_);

  auto* passwordRow = new QHBoxLayout();
  passwordField_ = new QLineEdit(this);
  passwordField_->setObjectName(QStringLiteral("PasswordField"));
  eyeButton_ = new QToolButton(this);
  eyeButton_->setObjectName(QStringLiteral("EyeButton"));
  eyeButton_->setCursor(Qt::PointingHandCursor);
  passwordRow->addWidget(passwordField_);
  passwordRow->addWidget(eyeButton_);
  layout->addLayout(passwordRow);

  loginButton_ = new QPushButton(this);
  loginButton_->setObjectName(QStringLiteral("LoginButton"));
  loginButton_->setCursor(Qt::PointingHandCursor);
  connect(loginButton_, &QPushButton::clicked, this, &LoginPage::signInWithPassword);
  connect(passwordField_, &QLineEdit::returnPressed, this, &LoginPage::signInWithPassword);
  layout->addWidget(loginButton_);

  auto* separator = new QLabel(QStringLiteral("or"), this);
  separator->setAlignment(Qt::AlignCenter);
  layout->addWidget(separator);

  googleButton_ = new QPushButton(this);
  googleButton_->setObjectName(QStringLiteral("GoogleButton"));
  googleButton_->setCursor(Qt::PointingHandCursor);
  connect(googleButton_, &QPushButton::clicked, this, &LoginPage::signInWithBrowser);
  layout->addWidget(googleButton_);
  layout->addStretch(1);
}

void LoginPage::bindFields() {
  bindText(emailField_, controller_->loginEmailController);
  bindText(passwordField_, controller_->loginPasswordController);

  const auto showObscured = [this] {
    const bool obscured = controller_->obscureLoginPassword.value();
    passwordField_->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    eyeButton_->setIcon(svgIcon(obscured ? kEyeClosed : kEyeOpen));
  };
  showObscured();
  notifiers_.push_back(controller_->obscureLoginPassword.addNotifier(showObscured));
  connect(eyeButton_, &QToolButton::clicked, this, [this] {
    controller_->obscureLoginPassword = !controller_->obscureLoginPassword.value();
  });

  const auto showFocus = [](QLineEdit* field, bool focused) {
    field->setProperty("focused", focused);
    field->style()->unpolish(field);
    field->style()->polish(field);
  };
  notifiers_.push_back(controller_->loginEmailFocused.addNotifier(
      [this, showFocus] { showFocus(emailField_, controller_->loginEmailFocused.value()); }));
  notifiers_.push_back(controller_->loginPasswordFocused.addNotifier(
      [this, showFocus] { showFocus(passwordField_, controller_->loginPasswordFocused.value()); }));
  emailField_->installEventFilter(this);
  passwordField_->installEventFilter(this);
}

bool LoginPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    const bool focused = event->type() == QEvent::FocusIn;
    if (watched == emailField_) controller_->loginEmailFocused = focused;
    if (watched == passwordField_) controller_->loginPasswordFocused = focused;
  }
  return QWidget::eventFilter(watched, event);
}

void LoginPage::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void LoginPage::retranslate() {
  title_->setText(trKey("Sign in to your account"));
  emailField_->setPlaceholderText(trKey("Enter e-mail"));
  passwordField_->setPlaceholderText(trKey("Enter password"));
  loginButton_->setText(trKey("Log In"));
  googleButton_->setText(trKey("Google Login"));
}

void LoginPage::signInWithPassword() {
  controller_->login([page = QPointer<LoginPage>(this)] {
    if (page) page->closeDialog();
  });
}

void LoginPage::signInWithBrowser() {
  const QString device = controller_->uuid();
  controller_->jumpBrowser(QString::fromUtf8(build::kWebsiteUrl) +
                           QStringLiteral("/web/googlelogin?device=") + device);
  // The poll outlives this card: a browser sign-in finished after the dialog
  // was closed still signs the user in.
  controller_->googleLoginPoll.start(
      [controller = QPointer<HomePageController>(controller_), page = QPointer<LoginPage>(this)] {
        if (!controller) return;
        controller->CheakGoogle([controller, page] {
          if (page) page->closeDialog();
          if (controller) controller->googleLoginPoll.cancel();
        });
      });
}

void LoginPage::closeDialog() { DialogHost::closeDialogOf(this); }

}  // namespace kiv::ui
