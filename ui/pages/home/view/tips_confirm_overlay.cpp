/*
 * Lays out a panel as three stacked parts: a title row, a body column left empty for the derived
 * class, and a button row. The constructor creates the widgets, ties the close icon to the theme
 * and then fills in the texts through retranslate(), which changeEvent() runs again at a language
 * change. A derived class can use body() as soon as this constructor has run.
 */
#include "pages/home/view/tips_confirm_overlay.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "widget/bindings.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

constexpr int kCloseIconSize = 16;

}  // namespace

TipsConfirmOverlay::TipsConfirmOverlay(const QString& name, QSize panelSize,
                                       const RootPageChrome& chrome, QWidget* parent)
    : DimmedOverlay(name, panelSize, parent) {
  auto* layout = new QVBoxLayout(panel());
  // The right margin is only 8 so that the close icon sits nearer the edge. The body and the
  // buttons add 8 of their own and so end 16 from it, the same as on the left.
  layout->setContentsMargins(16, 8, 8, 16);
  layout->setSpacing(0);

  // The title stands in the middle of the panel; the icon beside it keeps
  // the same room on the left so that it stays there.
  auto* top = new QHBoxLayout();
  // 16 + 6 = 22 pixels. The icon size comes from the same constant, so changing it moves both
  // sides together.
  top->addSpacing(kCloseIconSize + 6);
  title_ = new QLabel(panel());
  title_->setObjectName(QStringLiteral("TipsTitle"));
  title_->setAlignment(Qt::AlignCenter);
  top->addWidget(title_, 1);
  closeIcon_ = new QToolButton(panel());
  closeIcon_->setObjectName(name + QStringLiteral("CloseIcon"));
  closeIcon_->setCursor(Qt::PointingHandCursor);
  closeIcon_->setIconSize({kCloseIconSize, kCloseIconSize});
  top->addWidget(closeIcon_, 0, Qt::AlignTop);
  layout->addLayout(top);

  body_ = new QVBoxLayout();
  body_->setContentsMargins(0, 6, 8, 0);
  body_->setSpacing(6);
  // The stretch gives the body the spare height, which keeps the buttons at the bottom.
  layout->addLayout(body_, 1);

  auto* buttons = new QHBoxLayout();
  buttons->setContentsMargins(0, 0, 8, 0);
  buttons->setSpacing(10);
  confirmButton_ = new QPushButton(panel());
  confirmButton_->setObjectName(name + QStringLiteral("Confirm"));
  setStyleFlag(confirmButton_, "primary", true);
  cancelButton_ = new QPushButton(panel());
  cancelButton_->setObjectName(name + QStringLiteral("Cancel"));
  // Two buttons of 116 and the gap of 10 take 242 pixels; with 16 on the left and 8 + 8 on the
  // right, a panel needs a width of at least 274.
  for (QPushButton* button : {confirmButton_, cancelButton_}) {
    button->setFixedSize(kButtonSize);
    button->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);

  // The function keeps a reference to `chrome`, which must therefore outlive the overlay.
  bindCall(
      closeIcon_,
      [this, &chrome] {
        closeIcon_->setIcon(themeIcon(QStringLiteral("close"), chrome.isDark().value()));
      },
      chrome.isDark());
  // Comes last, because retranslate() uses the title and both buttons without a null check.
  retranslate();
}

void TipsConfirmOverlay::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  DimmedOverlay::changeEvent(event);
}

void TipsConfirmOverlay::retranslate() {
  title_->setText(trKey("Tips"));
  confirmButton_->setText(trKey("Confirm"));
  cancelButton_->setText(trKey("Cancel"));
}

}  // namespace kiv::ui
