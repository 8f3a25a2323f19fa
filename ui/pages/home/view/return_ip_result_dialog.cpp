/*
 * Shows the outcome of an IP return request as a picture, a title and a detail line, and registers
 * the dialog with the host. One class serves success and failure: the flag copied in the
 * constructor selects the object name, icon, colour and texts, and it does not change afterwards.
 * The picture is bound to the theme and the texts are renewed on a language change. The OK button
 * asks DialogHost to close the dialog.
 */
#include "pages/home/view/return_ip_result_dialog.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "widget/bindings.h"
#include "widget/dialog_host.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

constexpr int kPictureSize = 52;
constexpr int kOkHeight = 40;

}  // namespace

// Copies what it needs from the outcome, so the caller's value may go away once the constructor
// returns.
ReturnIpResultDialog::ReturnIpResultDialog(const RootPageChrome& chrome,
                                           const ReturnIpOutcome& outcome, QWidget* parent)
    : QWidget(parent),
      chrome_(chrome),
      succeeded_(outcome.succeeded),
      balanceText_(outcome.balanceText) {
  // The two dialogs by the names they are known by.
  setObjectName(succeeded_ ? QStringLiteral("ReturnIPSuccessWidget")
                           : QStringLiteral("ReturnIPFailedWidget"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 26, 0, 0);
  layout->setSpacing(10);
  picture_ = new QLabel(this);
  picture_->setObjectName(QStringLiteral("ReturnIpPicture"));
  picture_->setAlignment(Qt::AlignCenter);
  layout->addWidget(picture_);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("ReturnIpTitle"));
  title_->setAlignment(Qt::AlignCenter);
  layout->addWidget(title_);
  detail_ = new QLabel(this);
  detail_->setObjectName(QStringLiteral("ReturnIpDetail"));
  detail_->setAlignment(Qt::AlignCenter);
  detail_->setWordWrap(true);
  detail_->setContentsMargins(20, 0, 20, 0);
  layout->addWidget(detail_, 1);
  okButton_ = new QPushButton(this);
  okButton_->setObjectName(QStringLiteral("ReturnIpOkButton"));
  okButton_->setCursor(Qt::PointingHandCursor);
  okButton_->setFixedHeight(kOkHeight);
  setStyleFlag(okButton_, "primary", true);
  // The dialog does not know its host; closeDialogOf() is given the widget itself to identify
  // which dialog to close.
  connect(okButton_, &QPushButton::clicked, this, [this] { DialogHost::closeDialogOf(this); });
  layout->addWidget(okButton_);

  bindCall(
      picture_,
      [this] {
        // The failure mark is the same in both themes.
        const bool dark = succeeded_ && chrome_.isDark().value();
        picture_->setPixmap(
            themeIcon(succeeded_ ? QStringLiteral("success") : QStringLiteral("error"), dark,
                      succeeded_ ? ThemeColor::Success : ThemeColor::Error)
                .pixmap(kPictureSize));
      },
      chrome_.isDark());
  retranslate();
}

void ReturnIpResultDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

// The balance appears on success only: a balanceText of "12" gives "IPs Balance: 12" in English.
// The number stays as received, and just the label is translated.
void ReturnIpResultDialog::retranslate() {
  if (succeeded_) {
    title_->setText(trKey("Application Successful !"));
    detail_->setText(trKey("IPs Balance:") + QLatin1Char(' ') + balanceText_);
  } else {
    title_->setText(trKey("Application failed !"));
    detail_->setText(trKey("The IP you appealed does’t meet the refund requirements."));
  }
  okButton_->setText(trKey("ok"));
}

// The chrome is captured by reference and used each time a dialog is made, so it must live as long
// as the registration.
void registerReturnIpResultDialog(DialogHost& dialogs, const RootPageChrome& chrome) {
  dialogs.registerValueDialog(DialogKind::ReturnIpResult, [&chrome](const std::any& value) {
    // The pointer form of any_cast gives null instead of throwing when the value is empty or of
    // another type. A default ReturnIpOutcome is shown in that case.
    const auto* outcome = std::any_cast<ReturnIpOutcome>(&value);
    // The dialog is created without a parent and handed to the host together with its size.
    return DialogHost::Dialog{
        new ReturnIpResultDialog(chrome, outcome ? *outcome : ReturnIpOutcome{}),
        {ReturnIpResultDialog::kWidth, ReturnIpResultDialog::kHeight},
        false};
  });
}

}  // namespace kiv::ui
