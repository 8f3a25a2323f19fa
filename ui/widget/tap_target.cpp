#include "widget/tap_target.h"

#include <QMouseEvent>

#include "widget/hover_mark.h"

namespace kiv::ui {

TapTarget::TapTarget(QWidget* parent) : QWidget(parent), hovered_(makeHoverMark(this)) {
  setAttribute(Qt::WA_StyledBackground, true);
  setCursor(Qt::PointingHandCursor);
}

void TapTarget::mousePressEvent(QMouseEvent* event) {
  // Other buttons go on to the page, which ignores them as well.
  event->setAccepted(event->button() == Qt::LeftButton);
}

void TapTarget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Released elsewhere, the press was taken back.
  if (rect().contains(event->position().toPoint())) emit tapped();
}

void TapTarget::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  emit hoverChanged(true);
}

void TapTarget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  emit hoverChanged(false);
}

}  // namespace kiv::ui
