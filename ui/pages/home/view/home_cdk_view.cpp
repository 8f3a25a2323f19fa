/*
 * Builds a small form whose input is bound to the shared dialog fields, and asks the account part
 * to redeem. The key is not passed along with that request: exchangeCdk() takes no argument. A
 * click on the button and the Enter key take the same path, and only the close button closes the
 * dialog from here.
 */
#include "pages/home/view/home_cdk_view.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/viewmodel/dialog_fields.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "widget/bindings.h"
#include "widget/dialog_host.h"
#include "widget/theme_icons.h"

namespace kiv::ui {

HomeCdkView::HomeCdkView(const RootPageChrome& chrome, DialogFields& fields, AccountPart& account,
                         QWidget* parent)
    : QWidget(parent), chrome_(chrome), fields_(fields), account_(account) {
  setObjectName(QStringLiteral("HomeCdkView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 8, 14, 16);
  layout->setSpacing(10);

  closeButton_ = new QToolButton(this);
  closeButton_->setObjectName(QStringLiteral("CloseButton"));
  closeButton_->setCursor(Qt::PointingHandCursor);
  closeButton_->setIconSize({16, 16});
  connect(closeButton_, &QToolButton::clicked, this, [this] { DialogHost::closeDialogOf(this); });
  layout->addWidget(closeButton_, 0, Qt::AlignRight);

  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("DialogTitle"));
  title_->setAlignment(Qt::AlignCenter);
  layout->addWidget(title_);

  keyField_ = new QLineEdit(this);
  keyField_->setObjectName(QStringLiteral("CdkField"));
  // The field is tied to text in DialogFields, which this card only references and which must
  // therefore outlive it.
  bindText(keyField_, fields_.cdkController);
  layout->addWidget(keyField_);

  confirmButton_ = new QPushButton(this);
  confirmButton_->setObjectName(QStringLiteral("ConfirmButton"));
  confirmButton_->setCursor(Qt::PointingHandCursor);
  setStyleFlag(confirmButton_, "primary", true);
  connect(confirmButton_, &QPushButton::clicked, this, [this] { account_.exchangeCdk(); });
  // Enter goes through click() instead of calling the account part directly, so it does nothing
  // while the button is disabled.
  connect(keyField_, &QLineEdit::returnPressed, confirmButton_, &QPushButton::click);
  layout->addWidget(confirmButton_);
  // Absorbs the height left over in the fixed-size card, so the controls keep to the top instead
  // of spreading out.
  layout->addStretch(1);

  bindCall(
      closeButton_,
      [this] {
        closeButton_->setIcon(themeIcon(QStringLiteral("close"), chrome_.isDark().value()));
      },
      chrome_.isDark());
  retranslate();
  // Focus given to the card is passed on to the key field, so the user can type without clicking
  // it first.
  setFocusProxy(keyField_);
}

void HomeCdkView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

// Only the placeholder of the field is replaced, so a key already typed survives a language
// change.
void HomeCdkView::retranslate() {
  title_->setText(trKey("Redeem Cdkey"));
  keyField_->setPlaceholderText(trKey("please enter the Cdkey redeem code"));
  confirmButton_->setText(trKey("Confirm"));
}

}  // namespace kiv::ui
