/*
 * Builds the registration card over a form that lives in LoginViewModel. The constructor prepares
 * the form, creates the widgets, binds them to the form and the marks, and then fills in the
 * texts; the later steps use the widgets of the earlier ones. A captcha arrives as Base64 text in
 * the form's captchaImage, whose bound call decodes it and puts it in the label. A theme change
 * renews the icons and also the privacy notice, because the notice carries its link colour in its
 * own markup.
 */
#include "pages/login/view/register_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/provider_pages_part.h"
#include "pages/home/viewmodel/account_dialog_state.h"
#include "pages/home/viewmodel/login_view_model.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "pages/login/view/password_eye.h"
#include "widget/bindings.h"
#include "widget/dialog_host.h"
#include "widget/theme_icons.h"
#include "widget/theme_palette.h"

namespace kiv::ui {
namespace {

// In device-independent pixels: on a screen with ratio 2 the picture is prepared at 168 x 72 real
// pixels.
constexpr QSize kCaptchaSize{84, 36};

QLineEdit* formField(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QLatin1String(name));
  return field;
}

// The captcha's picture from its Base64 text: any format Qt's image readers
// know, else an SVG drawn at the picture's size. Null when it decodes to
// nothing.
QPixmap decodeCaptcha(const QString& base64, qreal ratio) {
  // By default fromBase64 skips characters that are not Base64 instead of failing, so bad text
  // shows up only when no reader accepts the bytes.
  const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
  QImage image = QImage::fromData(bytes);
  if (image.isNull()) {
    QSvgRenderer svg(bytes);
    if (!svg.isValid()) return {};
    image = QImage(kCaptchaSize * ratio, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it is cleared before the SVG, which may not cover
    // everything, is drawn on it.
    image.fill(Qt::transparent);
    // The painter is destroyed at the end of this block, so drawing is finished before the image
    // is read below.
    QPainter painter(&image);
    svg.render(&painter);
  }
  // Fits the picture into the box without distorting it. A 100 x 50 image at ratio 2 meets a box
  // of 168 x 72; the height limits it to a factor of 1.44, giving 144 x 72.
  QPixmap picture = QPixmap::fromImage(
      image.scaled(kCaptchaSize * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  // Makes those 144 x 72 pixels count as 72 x 36 units, which fits the label; without it they
  // would be laid out at twice the size and cut off.
  picture.setDevicePixelRatio(ratio);
  return picture;
}

}  // namespace

// The references are kept, so their objects must outlive the card. prepareForm runs before
// bindForm, so the fields are tied to a form that is already reset.
RegisterPage::RegisterPage(const RootPageChrome& chrome, AccountDialogState& marks,
                           DialogsPart& dialogs, ProviderPagesPart& pages, LoginViewModel& form,
                           QWidget* parent)
    : QWidget(parent),
      chrome_(chrome),
      marks_(marks),
      dialogs_(dialogs),
      pages_(pages),
      form_(form) {
  setObjectName(QStringLiteral("RegisterPage"));
  // A fresh form and a new captcha at every opening; the last picture shows
  // until the new one arrives.
  form_.prepareForm();
  buildLayout();
  bindForm();
  retranslate();
  setFocusProxy(emailField_);
}

void RegisterPage::buildLayout() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 12, 20, 18);
  layout->setSpacing(10);

  closeButton_ = new QToolButton(this);
  closeButton_->setObjectName(QStringLiteral("CloseButton"));
  closeButton_->setCursor(Qt::PointingHandCursor);
  closeButton_->setIconSize({18, 18});
  connect(closeButton_, &QToolButton::clicked, this, &RegisterPage::closeDialog);
  layout->addWidget(closeButton_, 0, Qt::AlignRight);
  // Together with the stretch before the sign-in line, this shares the free height equally above
  // and below the form.
  layout->addStretch(1);

  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("RegisterTitle"));
  title_->setAlignment(Qt::AlignCenter);
  title_->setWordWrap(true);
  layout->addWidget(title_);
  layout->addSpacing(4);

  emailField_ = formField(this, "EmailField");
  layout->addWidget(emailField_);
  passwordField_ = formField(this, "PasswordField");
  layout->addWidget(passwordField_);
  eyeButton_ = addEyeButton(passwordField_);
  // codeRow creates codeField_, so it must run before the connection to that field further down.
  layout->addLayout(codeRow());

  signUpButton_ = new QPushButton(this);
  signUpButton_->setObjectName(QStringLiteral("SignUpButton"));
  signUpButton_->setCursor(Qt::PointingHandCursor);
  setStyleFlag(signUpButton_, "primary", true);
  connect(signUpButton_, &QPushButton::clicked, this, [this] {
    // The registration may finish after the card is gone; the guarded pointer is then null and
    // nothing is closed.
    form_.registerAccount([page = QPointer<RegisterPage>(this)] {
      if (page) page->closeDialog();
    });
  });
  // Goes through the button and not straight to the form, so Return does nothing while the button
  // is disabled, just like a mouse click.
  connect(codeField_, &QLineEdit::returnPressed, signUpButton_, &QPushButton::click);
  layout->addSpacing(2);
  layout->addWidget(signUpButton_);

  privacyNotice_ = new QLabel(this);
  privacyNotice_->setObjectName(QStringLiteral("PrivacyNotice"));
  privacyNotice_->setWordWrap(true);
  privacyNotice_->setAlignment(Qt::AlignCenter);
  // Set outright, so the label does not have to guess whether the text, which carries a link, is
  // markup.
  privacyNotice_->setTextFormat(Qt::RichText);
  // The label reports the click instead of opening the link itself. The link's target "privacy" is
  // only a placeholder that this handler ignores.
  connect(privacyNotice_, &QLabel::linkActivated, this, [this] { pages_.openPrivacyPolicy(); });
  layout->addWidget(privacyNotice_);
  layout->addStretch(1);
  layout->addLayout(signInRow());
}

// The code field, the captcha beside it and the icon that renews it.
QHBoxLayout* RegisterPage::codeRow() {
  auto* row = new QHBoxLayout();
  row->setSpacing(4);
  codeField_ = formField(this, "CodeField");
  row->addWidget(codeField_, 1);
  captcha_ = new QLabel(this);
  captcha_->setObjectName(QStringLiteral("CaptchaPicture"));
  // The fixed size keeps the row from shifting when a picture arrives or is still missing; the
  // code field takes the remaining width.
  captcha_->setFixedSize(kCaptchaSize);
  captcha_->setAlignment(Qt::AlignCenter);
  row->addWidget(captcha_);
  refreshButton_ = new QToolButton(this);
  refreshButton_->setObjectName(QStringLiteral("CaptchaRefresh"));
  refreshButton_->setCursor(Qt::PointingHandCursor);
  refreshButton_->setIconSize({18, 18});
  // This only asks for a new captcha; the picture itself comes back through the captchaImage
  // binding in bindForm.
  connect(refreshButton_, &QToolButton::clicked, this, [this] { form_.getPicCode(); });
  row->addWidget(refreshButton_);
  return row;
}

// "Already have an account? Log In": the link swaps this dialog for the
// sign-in dialog.
QHBoxLayout* RegisterPage::signInRow() {
  auto* row = new QHBoxLayout();
  row->setSpacing(4);
  row->addStretch(1);
  haveAccountLabel_ = new QLabel(this);
  haveAccountLabel_->setObjectName(QStringLiteral("HaveAccountLabel"));
  row->addWidget(haveAccountLabel_);
  signInLink_ = new QPushButton(this);
  signInLink_->setObjectName(QStringLiteral("SignInLink"));
  signInLink_->setCursor(Qt::PointingHandCursor);
  setStyleFlag(signInLink_, "link", true);
  // The card closes first and dialogs_ is read afterwards, so closing must not delete the card at
  // once.
  connect(signInLink_, &QPushButton::clicked, this, [this] {
    closeDialog();
    dialogs_.showLoginPage();
  });
  row->addWidget(signInLink_);
  row->addStretch(1);
  return row;
}

void RegisterPage::bindForm() {
  LoginViewModel* form = &form_;
  bindText(emailField_, form->emailController, CjkIdeographs::Dropped);
  bindText(passwordField_, form->passwordController, CjkIdeographs::Dropped);
  bindText(codeField_, form->codeController, CjkIdeographs::Dropped);
  using Field = AccountDialogState::Field;
  // Held by the bound lambda beyond this function, so it has to refer to the property in the marks
  // and not to a local copy.
  const QProperty<bool>& obscured = marks_.obscuresPassword(AccountDialogState::Dialog::Register);
  bindStyleFlag(emailField_, "focused", marks_.isFocused(Field::RegisterEmail));
  bindStyleFlag(passwordField_, "focused", marks_.isFocused(Field::RegisterPassword));
  bindStyleFlag(codeField_, "focused", marks_.isFocused(Field::RegisterCode));
  for (QLineEdit* field : {emailField_, passwordField_, codeField_})
    field->installEventFilter(this);

  // One callback for the password mark and the theme, as the eye's icon depends on both. The
  // notice is renewed here for its link colour, so toggling the eye rebuilds it as well.
  bindCall(
      this,
      [this, &obscured] {
        const bool hidden = obscured.value();
        const bool dark = chrome_.isDark().value();
        passwordField_->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
        eyeButton_->setIcon(
            themeIcon(hidden ? QStringLiteral("eye-off") : QStringLiteral("eye"), dark));
        closeButton_->setIcon(themeIcon(QStringLiteral("close"), dark));
        refreshButton_->setIcon(themeIcon(QStringLiteral("refresh"), dark));
        showPrivacyNotice();
      },
      obscured, chrome_.isDark());
  connect(eyeButton_, &QToolButton::clicked, this,
          [this] { marks_.togglePasswordShown(AccountDialogState::Dialog::Register); });
  // Bound apart from the call above, so a theme change or a click on the eye does not decode the
  // picture again.
  bindCall(
      captcha_, [this, form] { showCaptcha(form->captchaImage.value()); }, form->captchaImage);
}

// A text that decodes to no picture leaves the previous one on screen.
void RegisterPage::showCaptcha(const QString& base64) {
  // Decoded for the pixel ratio the card has at this moment.
  const QPixmap picture = decodeCaptcha(base64, devicePixelRatioF());
  if (!picture.isNull()) captcha_->setPixmap(picture);
}

// Copies focus changes of the three fields into the marks that drive their "focused" style. The
// base class's answer is returned so that the fields still receive the event; returning true would
// withhold it from them.
bool RegisterPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    const bool focused = event->type() == QEvent::FocusIn;
    using Field = AccountDialogState::Field;
    if (watched == emailField_) marks_.setFocused(Field::RegisterEmail, focused);
    if (watched == passwordField_) marks_.setFocused(Field::RegisterPassword, focused);
    if (watched == codeField_) marks_.setFocused(Field::RegisterCode, focused);
  }
  return QWidget::eventFilter(watched, event);
}

void RegisterPage::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

// Called from the constructor after the widgets exist, and again at each language change. The
// fields get new placeholders only, so typed text stays.
void RegisterPage::retranslate() {
  title_->setText(trKey("Join KIVProxy Today"));
  emailField_->setPlaceholderText(trKey("Email"));
  passwordField_->setPlaceholderText(trKey("Minimum 6 characters"));
  codeField_->setPlaceholderText(trKey("Verification Code"));
  signUpButton_->setText(trKey("Sign up"));
  showPrivacyNotice();
  haveAccountLabel_->setText(trKey("Already have an account? "));
  signInLink_->setText(trKey("Log In"));
}

// The notice with its link, in the words of the language and the link
// colour of the theme (a label's links take no colour from the style sheet).
void RegisterPage::showPrivacyNotice() {
  // name() gives the colour as "#rrggbb", a form the style attribute accepts.
  const QString link = themeColor(ThemeColor::Accent, chrome_.isDark().value()).name();
  // Both translated parts are escaped, as an ampersand or angle bracket in a translation would
  // otherwise be read as markup. arg applies only to the literal, so a "%1" in the translated
  // sentence stays untouched, and passing both values in one call keeps the second from being
  // inserted into the first.
  privacyNotice_->setText(
      trKey("Your personal data shall be processed in accordance with our ?").toHtmlEscaped() +
      QStringLiteral("&nbsp;&nbsp;<a href=\"privacy\" style=\"color: %1;\">%2</a>")
          .arg(link, trKey("Privacy Policy").toHtmlEscaped()));
}

// Shared by the close icon, the sign-in link and the callback of a finished registration.
void RegisterPage::closeDialog() { DialogHost::closeDialogOf(this); }

}  // namespace kiv::ui
