/*
 * Lays out a card with a close icon, two wrapped tips and two buttons, and turns a click into an
 * answer for the dialog host. The icon and the close button share one handler and report Closed,
 * while the other button reports Confirmed. Nothing else is changed from here, so acting on the
 * answer is left to whoever opened the dialog.
 */
#include "pages/home/view/auto_proxy_pause_confirm_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "widget/bindings.h"
#include "widget/dialog_host.h"
#include "widget/theme_icons.h"

namespace kiv::ui {

AutoProxyPauseConfirmView::AutoProxyPauseConfirmView(const RootPageChrome& chrome, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("AutoProxyPauseConfirmView"));
  auto* layout = new QVBoxLayout(this);
  // The right margin is only 10 so that the icon sits near the corner. The tips and the button row
  // add 14 of their own, which makes 24 and matches the left side.
  layout->setContentsMargins(24, 10, 10, 20);
  layout->setSpacing(8);

  closeIcon_ = new QToolButton(this);
  closeIcon_->setObjectName(QStringLiteral("PauseCloseIcon"));
  closeIcon_->setCursor(Qt::PointingHandCursor);
  closeIcon_->setIconSize({18, 18});
  layout->addWidget(closeIcon_, 0, Qt::AlignRight);

  // Looping over the addresses of the members lets one body create both labels and store them in
  // tip1_ and tip2_.
  for (QLabel** tip : {&tip1_, &tip2_}) {
    *tip = new QLabel(this);
    (*tip)->setWordWrap(true);
    (*tip)->setContentsMargins(0, 0, 14, 0);
    layout->addWidget(*tip);
  }
  tip1_->setObjectName(QStringLiteral("PauseTip1"));
  tip2_->setObjectName(QStringLiteral("PauseTip2"));
  layout->addSpacing(12);

  auto* buttons = new QHBoxLayout();
  buttons->setContentsMargins(0, 0, 14, 0);
  buttons->setSpacing(10);
  buttons->addStretch(1);
  closeButton_ = new QPushButton(this);
  closeButton_->setObjectName(QStringLiteral("PauseCloseButton"));
  confirmButton_ = new QPushButton(this);
  confirmButton_->setObjectName(QStringLiteral("PauseConfirmButton"));
  setStyleFlag(confirmButton_, "primary", true);
  for (QPushButton* button : {closeButton_, confirmButton_}) {
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumWidth(80);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);

  const auto close = [this] { DialogHost::closeDialogOf(this, DialogAnswer::Closed); };
  connect(closeIcon_, &QToolButton::clicked, this, close);
  connect(closeButton_, &QPushButton::clicked, this, close);
  connect(confirmButton_, &QPushButton::clicked, this,
          [this] { DialogHost::closeDialogOf(this, DialogAnswer::Confirmed); });
  // The icon is drawn for one theme, so it has to be made again when the theme changes. The chrome
  // is captured by reference and must outlive the card.
  bindCall(
      this,
      [this, &chrome] {
        closeIcon_->setIcon(themeIcon(QStringLiteral("close"), chrome.isDark().value()));
      },
      chrome.isDark());
  retranslate();
}

// The tips wrap, so the height depends on their text and language and should be asked for again
// after either changes. At a width of 360 the text gets 360 - 24 - 10 - 14 = 312 pixels per line.
int AutoProxyPauseConfirmView::preferredHeight() const {
  return layout()->totalHeightForWidth(kWidth);
}

void AutoProxyPauseConfirmView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void AutoProxyPauseConfirmView::retranslate() {
  tip1_->setText(trKey("AutoProxyPauseBillingTip1"));
  tip2_->setText(trKey("AutoProxyPauseBillingTip2"));
  closeButton_->setText(trKey("Close"));
  confirmButton_->setText(trKey("Confirm"));
}

}  // namespace kiv::ui
