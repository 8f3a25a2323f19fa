/*
 * Builds the small dialog that reports a missing IP balance and offers to recharge. The register
 * function hands the dialog host a factory, and the host gets a new dialog with its size from each
 * call of it. Inside the dialog, the close icon and both buttons go through closeDialog, which
 * asks the host to close it; recharging then also opens the pricing page. Texts are set in
 * retranslate alone, and the close icon follows the theme through a binding.
 */
#include "pages/home/new_version_view/ispProxy_widget/insufficient_ip_balance_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/provider_pages_part.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "widget/bindings.h"
#include "widget/dialog_host.h"
#include "widget/theme_icons.h"

namespace kiv::ui {

InsufficientIpBalanceDialog::InsufficientIpBalanceDialog(const RootPageChrome& chrome,
                                                         ProviderPagesPart& pages, QWidget* parent)
    : QWidget(parent), chrome_(chrome), pages_(pages) {
  setObjectName(QStringLiteral("InsufficientIpBalanceDialog"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 6, 16, 14);
  layout->setSpacing(6);

  closeButton_ = new QToolButton(this);
  closeButton_->setObjectName(QStringLiteral("CloseButton"));
  closeButton_->setCursor(Qt::PointingHandCursor);
  closeButton_->setIconSize({16, 16});
  connect(closeButton_, &QToolButton::clicked, this, &InsufficientIpBalanceDialog::closeDialog);
  // The icon is drawn for the light or the dark theme, so it has to be made anew when isDark
  // changes. Nothing else sets it.
  bindCall(
      closeButton_,
      [this] {
        closeButton_->setIcon(themeIcon(QStringLiteral("close"), chrome_.isDark().value()));
      },
      chrome_.isDark());
  layout->addWidget(closeButton_, 0, Qt::AlignRight);

  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("InsufficientBalanceText"));
  text_->setAlignment(Qt::AlignCenter);
  text_->setWordWrap(true);
  layout->addWidget(text_, 1);

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(12);
  cancelButton_ = new QPushButton(this);
  cancelButton_->setObjectName(QStringLiteral("CancelButton"));
  cancelButton_->setCursor(Qt::PointingHandCursor);
  connect(cancelButton_, &QPushButton::clicked, this, &InsufficientIpBalanceDialog::closeDialog);
  rechargeButton_ = new QPushButton(this);
  rechargeButton_->setObjectName(QStringLiteral("RechargeButton"));
  rechargeButton_->setCursor(Qt::PointingHandCursor);
  setStyleFlag(rechargeButton_, "primary", true);
  // pages_ is read through the dialog after closeDialog returns, so closing must not delete the
  // dialog on the spot.
  connect(rechargeButton_, &QPushButton::clicked, this, [this] {
    closeDialog();
    pages_.openResidentialPricing();
  });
  buttons->addWidget(cancelButton_, 1);
  buttons->addWidget(rechargeButton_, 1);
  layout->addLayout(buttons);
  // Needs the label and both buttons to exist, since it sets their texts without a null check.
  retranslate();
}

void InsufficientIpBalanceDialog::changeEvent(QEvent* event) {
  // Qt sends LanguageChange to widgets when a translator is installed or removed, so an open
  // dialog switches its language in place.
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void InsufficientIpBalanceDialog::retranslate() {
  text_->setText(trKey("Insufficient IP balance. Please recharge."));
  cancelButton_->setText(trKey("Cancel"));
  rechargeButton_->setText(trKey("Recharge"));
}

void InsufficientIpBalanceDialog::closeDialog() { DialogHost::closeDialogOf(this); }

void registerInsufficientIpBalanceDialog(DialogHost& dialogs, const RootPageChrome& chrome,
                                         ProviderPagesPart& pages) {
  // The factory captures chrome and pages by reference and may run long after this call, so both
  // must outlive the host's use of it. The dialog is created without a parent; placing it is left
  // to the host.
  dialogs.registerDialog(DialogKind::InsufficientIpBalance, [&chrome, &pages] {
    return DialogHost::Dialog{
        new InsufficientIpBalanceDialog(chrome, pages),
        {InsufficientIpBalanceDialog::kWidth, InsufficientIpBalanceDialog::kHeight},
        true};
  });
}

}  // namespace kiv::ui
