/*
 * Makes the title row shared by overlay panels: a stretching title and a close button that runs
 * the caller's callback. The icon is renewed when the dark flag changes, so that property must
 * outlive the bar.
 */
#include "pages/home/view/overlay_title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "widget/bindings.h"
#include "widget/theme_icons.h"

namespace kiv::ui {

OverlayTitleBar::OverlayTitleBar(const QProperty<bool>& isDark, std::function<void()> close,
                                 QWidget* parent)
    : QWidget(parent), title_(new QLabel(this)), closeButton_(new QToolButton(this)) {
  setObjectName(QStringLiteral("OverlayTitleBar"));
  // A QWidget subclass does not paint a style sheet background by itself; without this attribute
  // the bar would show its parent's.
  setAttribute(Qt::WA_StyledBackground, true);
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(18, 0, 10, 0);
  title_->setObjectName(QStringLiteral("OverlayTitle"));
  row->addWidget(title_, 1);
  closeButton_->setObjectName(QStringLiteral("CloseButton"));
  closeButton_->setCursor(Qt::PointingHandCursor);
  closeButton_->setIconSize({16, 16});
  // The callback is called without a check, so it must not be empty.
  connect(closeButton_, &QToolButton::clicked, this, [close = std::move(close)] { close(); });
  row->addWidget(closeButton_);
  bindCall(
      closeButton_,
      [this, &isDark] {
        closeButton_->setIcon(themeIcon(QStringLiteral("close"), isDark.value()));
      },
      isDark);
}

void OverlayTitleBar::setTitle(const QString& text) { title_->setText(text); }

}  // namespace kiv::ui
