#include "widget/pull_to_refresh.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace kiv::ui {
namespace {

// A mouse wheel reports no phases: notches closer together than this are
// one spin of the wheel.
constexpr qint64 kWheelSpinGapMs = 400;
// How far the pointer must be dragged down to pull; a little further than
// a click wanders.
constexpr qreal kPullDistance = 40;

}  // namespace

PullToRefresh::PullToRefresh(QAbstractScrollArea* list, std::function<void()> refresh,
                             QObject* parent)
    : QObject(parent), list_(list), refresh_(std::move(refresh)) {
  list_->viewport()->installEventFilter(this);
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport()) {
    switch (event->type()) {
      case QEvent::Wheel:
        wheeled(*static_cast<QWheelEvent*>(event));
        break;
      case QEvent::MouseButtonPress:
        pressed(*static_cast<QMouseEvent*>(event));
        break;
      case QEvent::MouseMove:
        moved(*static_cast<QMouseEvent*>(event));
        break;
      case QEvent::MouseButtonRelease:
        dragStart_.reset();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

bool PullToRefresh::atTop() const {
  const QScrollBar* bar = list_->verticalScrollBar();
  return bar->value() <= bar->minimum();
}

void PullToRefresh::wheeled(const QWheelEvent& event) {
  // A touchpad marks where its gestures begin; a wheel's spin begins after
  // a pause.
  const Qt::ScrollPhase phase = event.phase();
  const bool begins = phase == Qt::ScrollBegin ||
                      (phase == Qt::NoScrollPhase &&
                       (!lastWheel_.isValid() || lastWheel_.elapsed() >= kWheelSpinGapMs));
  if (begins) {
    wheelFromTop_ = atTop();
    wheelPulled_ = false;
  }
  lastWheel_.start();
  // A wheel turned after a touchpad gesture begins a spin of its own.
  if (phase == Qt::ScrollEnd) lastWheel_.invalidate();
  // Upward, towards the top of the list, whichever device sent it.
  const int delta = event.pixelDelta().isNull() ? event.angleDelta().y() : event.pixelDelta().y();
  if (wheelFromTop_ && delta > 0) pull(wheelPulled_);
}

void PullToRefresh::pressed(const QMouseEvent& event) {
  dragStart_.reset();
  if (event.button() != Qt::LeftButton || !atTop()) return;
  dragStart_ = event.position();
  dragPulled_ = false;
}

void PullToRefresh::moved(const QMouseEvent& event) {
  if (!dragStart_ || !(event.buttons() & Qt::LeftButton)) return;
  if (event.position().y() - dragStart_->y() >= kPullDistance) pull(dragPulled_);
}

void PullToRefresh::pull(bool& done) {
  if (done) return;
  done = true;
  refresh_();
}

}  // namespace kiv::ui
