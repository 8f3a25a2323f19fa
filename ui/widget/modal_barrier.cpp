/*
 * Shows a card widget inside the root page by wrapping it in a full-size child widget that dims
 * what lies behind. open() builds the barrier, which adopts the card, sizes itself to the root and
 * listens for the root's resizes. A press outside the card and closeAround() both end in
 * dismiss(), so the barrier and its card go together.
 */
#include "widget/modal_barrier.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/overlay_widget.h"

namespace kiv::ui {

ModalBarrier* ModalBarrier::open(QWidget* root, QWidget* card, QSize cardSize) {
  auto* barrier = new ModalBarrier(root, card, cardSize);
  barrier->show();
  barrier->raise();
  // The loading indicator and the toasts belong above every dialog.
  if (auto* overlay = root->findChild<OverlayWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    overlay->raise();
  }
  card->setFocus();
  return barrier;
}

void ModalBarrier::closeAround(QWidget* card) {
  if (card == nullptr) return;
  if (auto* barrier = qobject_cast<ModalBarrier*>(card->parentWidget())) barrier->dismiss();
}

ModalBarrier::ModalBarrier(QWidget* root, QWidget* card, QSize cardSize)
    : QWidget(root), card_(card), cardSize_(cardSize) {
  setObjectName(QStringLiteral("ModalBarrier"));
  card->setParent(this);
  card->setObjectName(card->objectName().isEmpty() ? QStringLiteral("DialogCard")
                                                   : card->objectName());
  card->setAttribute(Qt::WA_StyledBackground, true);
  // A child hears nothing when its parent is resized, so the barrier follows the root through this
  // filter.
  root->installEventFilter(this);
  layoutOverRoot();
}

void ModalBarrier::layoutOverRoot() {
  const QWidget* root = parentWidget();
  setGeometry(root->rect());
  if (card_) {
    card_->resize(cardSize_);
    card_->move((width() - cardSize_.width()) / 2, (height() - cardSize_.height()) / 2);
  }
}

void ModalBarrier::dismiss() {
  hide();
  // dismiss() can run inside an event handler of the barrier or the card, so the deletion waits
  // for the event loop.
  deleteLater();
}

void ModalBarrier::mousePressEvent(QMouseEvent* event) {
  if (card_ && card_->geometry().contains(event->position().toPoint())) return;
  dismiss();
}

void ModalBarrier::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 96));
}

bool ModalBarrier::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) layoutOverRoot();
  return QWidget::eventFilter(watched, event);
}

}  // namespace kiv::ui
