/*
 * Builds the sign-in card and ties its widgets to state held elsewhere: the typed text, the focus
 * and password marks, and the theme. Input travels outwards to that state, and the bound calls
 * bring changes back to the widgets. The constructor must create the widgets first, because
 * binding, translating and the focus proxy all use them. Both ways of signing in hand the account
 * controller a callback that closes the dialog if the card still exists.
 */
#include "pages/login/view/login_page.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/viewmodel/account_dialog_state.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "pages/login/view/password_eye.h"
#include "pages/home/viewmodel/dialog_fields.h"
#include "widget/bindings.h"
#include "widget/dialog_host.h"
#include "widget/theme_icons.h"

namespace kiv::ui {

// The five references are kept, not copied, so their objects must outlive the card.
LoginPage::LoginPage(const RootPageChrome& chrome, AccountDialogState& marks, DialogFields& fields,
                     AccountPart& account, DialogsPart& dialogs, QWidget* parent)
    : QWidget(parent),
      chrome_(chrome),
      marks_(marks),
      fields_(fields),
      account_(account),
      dialogs_(dialogs) {
  setObjectName(QStringLiteral("LoginPage"));
  buildLayout();
  bindFields();
  retranslate();
  // Focus given to the card as a whole lands in the e-mail field.
  setFocusProxy(emailField_);
}

void LoginPage::buildLayout() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 12, 24, 24);
  layout->setSpacing(12);

  closeButton_ = new QToolButton(this);
  closeButton_->setObjectName(QStringLiteral("CloseButton"));
  closeButton_->setCursor(Qt::PointingHandCursor);
  closeButton_->setIconSize({18, 18});
  connect(closeButton_, &QToolButton::clicked, this, &LoginPage::closeDialog);
  // The title follows the close icon at once; the free room stays above
  // the registration line at the foot.
  layout->addWidget(closeButton_, 0, Qt::AlignRight);

  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("LoginTitle"));
  title_->setAlignment(Qt::AlignCenter);
  // Some languages need two lines at this width.
  title_->setWordWrap(true);
  layout->addWidget(title_);
  layout->addSpacing(8);

  emailField_ = new QLineEdit(this);
  emailField_->setObjectName(QStringLiteral("EmailField"));
  layout->addWidget(emailField_);

  passwordField_ = new QLineEdit(this);
  passwordField_->setObjectName(QStringLiteral("PasswordField"));
  layout->addWidget(passwordField_);
  // The eye sits in a layout of the field itself, so it is not added to the card's layout.
  eyeButton_ = addEyeButton(passwordField_);

  loginButton_ = new QPushButton(this);
  loginButton_->setObjectName(QStringLiteral("LoginButton"));
  loginButton_->setCursor(Qt::PointingHandCursor);
  setStyleFlag(loginButton_, "primary", true);
  connect(loginButton_, &QPushButton::clicked, this, &LoginPage::signInWithPassword);
  // Return in the password field takes the same path as the button; the e-mail field has no such
  // connection.
  connect(passwordField_, &QLineEdit::returnPressed, this, &LoginPage::signInWithPassword);
  layout->addSpacing(4);
  layout->addWidget(loginButton_);
  layout->addLayout(separatorRow());

  googleButton_ = new QPushButton(this);
  googleButton_->setObjectName(QStringLiteral("GoogleButton"));
  googleButton_->setCursor(Qt::PointingHandCursor);
  googleButton_->setIconSize({20, 20});
  connect(googleButton_, &QPushButton::clicked, this, &LoginPage::signInWithBrowser);
  layout->addWidget(googleButton_);
  layout->addStretch(1);
  layout->addLayout(registerRow());
}

// "Don't have an account? Register": the link swaps this dialog for the
// registration dialog.
QHBoxLayout* LoginPage::registerRow() {
  // Created without a parent; addLayout in buildLayout makes it part of the card's layout. The
  // stretches at both ends keep the label and link centred.
  auto* row = new QHBoxLayout();
  row->setSpacing(4);
  row->addStretch(1);
  noAccountLabel_ = new QLabel(this);
  noAccountLabel_->setObjectName(QStringLiteral("NoAccountLabel"));
  row->addWidget(noAccountLabel_);
  registerLink_ = new QPushButton(this);
  registerLink_->setObjectName(QStringLiteral("RegisterLink"));
  registerLink_->setCursor(Qt::PointingHandCursor);
  setStyleFlag(registerLink_, "link", true);
  connect(registerLink_, &QPushButton::clicked, this, &LoginPage::openRegistration);
  row->addWidget(registerLink_);
  row->addStretch(1);
  return row;
}

// "or" between two hairlines; the word is shown untranslated.
QHBoxLayout* LoginPage::separatorRow() {
  auto* row = new QHBoxLayout();
  row->setSpacing(10);
  // The first pass adds a line and the word, the second only a line, which gives line, word, line.
  // Both lines have stretch 1 and so share the free width equally.
  for (const bool before : {true, false}) {
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("OrLine"));
    row->addWidget(line, 1);
    if (before) {
      auto* word = new QLabel(QStringLiteral("or"), this);
      word->setObjectName(QStringLiteral("OrLabel"));
      row->addWidget(word);
    }
  }
  return row;
}

void LoginPage::bindFields() {
  bindText(emailField_, fields_.loginEmailController, CjkIdeographs::Dropped);
  bindText(passwordField_, fields_.loginPasswordController, CjkIdeographs::Dropped);
  using Field = AccountDialogState::Field;
  // The bound lambda below keeps this reference after bindFields has returned, so it must name a
  // property that lives on in the marks; a local copy would dangle.
  const QProperty<bool>& obscured = marks_.obscuresPassword(AccountDialogState::Dialog::SignIn);
  bindStyleFlag(emailField_, "focused", marks_.isFocused(Field::LoginEmail));
  bindStyleFlag(passwordField_, "focused", marks_.isFocused(Field::LoginPassword));

  // The eye's icon depends on the password mark and on the theme, so one callback serves both. The
  // icons and the echo mode are set nowhere else in this class.
  bindCall(
      this,
      [this, &obscured] {
        const bool hidden = obscured.value();
        const bool dark = chrome_.isDark().value();
        passwordField_->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
        eyeButton_->setIcon(
            themeIcon(hidden ? QStringLiteral("eye-off") : QStringLiteral("eye"), dark));
        closeButton_->setIcon(themeIcon(QStringLiteral("close"), dark));
        googleButton_->setIcon(themeIcon(QStringLiteral("google"), dark));
      },
      obscured, chrome_.isDark());
  // The click changes only the mark; echo mode and icon follow through the call bound above.
  connect(eyeButton_, &QToolButton::clicked, this,
          [this] { marks_.togglePasswordShown(AccountDialogState::Dialog::SignIn); });
  // Focus events go to the fields and not to the card, so the card has to watch them through a
  // filter.
  emailField_->installEventFilter(this);
  passwordField_->installEventFilter(this);
}

// Moving from e-mail to password arrives as two events: FocusOut clears the LoginEmail mark, then
// FocusIn sets LoginPassword. The event is only observed: the base class's answer is returned, so
// the field still handles it. Returning true here would keep the field from reacting to its own
// focus change.
bool LoginPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    const bool focused = event->type() == QEvent::FocusIn;
    using Field = AccountDialogState::Field;
    if (watched == emailField_) marks_.setFocused(Field::LoginEmail, focused);
    if (watched == passwordField_) marks_.setFocused(Field::LoginPassword, focused);
  }
  return QWidget::eventFilter(watched, event);
}

// Qt sends LanguageChange to widgets when a translator is installed or removed, so an open card
// changes its language without being rebuilt.
void LoginPage::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

// Runs once from the constructor and again at each language change. It sets placeholders and not
// field texts, so what the user has typed stays.
void LoginPage::retranslate() {
  title_->setText(trKey("Sign in to your account"));
  emailField_->setPlaceholderText(trKey("Enter e-mail"));
  passwordField_->setPlaceholderText(trKey("Enter password"));
  loginButton_->setText(trKey("Log In"));
  googleButton_->setText(trKey("Google Login"));
  noAccountLabel_->setText(trKey("Don't have an account?"));
  registerLink_->setText(trKey("Register"));
}

void LoginPage::signInWithPassword() {
  // The sign-in may finish after the card has been closed and deleted. The guarded pointer is null
  // by then and the callback does nothing, where a captured plain pointer would dangle.
  account_.login([page = QPointer<LoginPage>(this)] {
    if (page) page->closeDialog();
  });
}

void LoginPage::signInWithBrowser() {
  // The poll outlives this card: a browser sign-in finished after the dialog
  // was closed still signs the user in.
  account_.signInWithBrowser([page = QPointer<LoginPage>(this)] {
    if (page) page->closeDialog();
  });
}

// The sign-in dialog closes before the next one opens. dialogs_ is a member read after
// closeDialog, so closing must not delete the card on the spot.
void LoginPage::openRegistration() {
  closeDialog();
  dialogs_.showRegisterPage();
}

void LoginPage::closeDialog() { DialogHost::closeDialogOf(this); }

}  // namespace kiv::ui
