/*
 * Draws one centred panel that holds either a spinner or a timed toast, as a small state machine
 * over Hidden, Loading and Toast. Changes of state go through present(), which sets the mode and
 * text, stops or starts the timers and then shows or hides the widget. A loading indicator that
 * replaces a toast puts it aside in covered_, and dismissLoading() brings it back. panelRect()
 * serves the painting, the mask and the hit test alike, so what is drawn is also what can be
 * tapped.
 */
#include "widget/overlay_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kiv::ui {
namespace {

constexpr int kSpinnerDots = 12;
constexpr int kPadding = 16;
constexpr int kTextGap = 10;
constexpr int kMaxTextWidth = 320;

}  // namespace

OverlayWidget::OverlayWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Overlay"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  hide();

  spinnerTimer_.setInterval(80);
  connect(&spinnerTimer_, &QTimer::timeout, this, [this] {
    // Twelve steps of 80 ms take the bright dot once round in 960 ms.
    spinnerStep_ = (spinnerStep_ + 1) % kSpinnerDots;
    update();
  });
  toastTimer_.setSingleShot(true);
  connect(&toastTimer_, &QTimer::timeout, this, &OverlayWidget::dismiss);
}

void OverlayWidget::setStyle(const OverlayStyle& style) {
  style_ = style;
  update();
}

void OverlayWidget::showLoading(const QString& status) {
  if (mode_ == Mode::Toast) {
    // Read before present() stops the timer, after which the time left would be lost. A timer that
    // is not running reports -1, hence the floor of 0. A second showLoading() finds the mode
    // already Loading and leaves the covered toast as it is.
    covered_ = CoveredToast{toastKind_, text_, std::max(toastTimer_.remainingTime(), 0)};
  }
  present(Mode::Loading, status);
}

void OverlayWidget::showToast(ToastKind kind, const QString& text) {
  // A new toast replaces the covered one, which must not come back after it.
  covered_.reset();
  showToastFor(kind, text, style_.toastMilliseconds);
}

void OverlayWidget::showToastFor(ToastKind kind, const QString& text, int milliseconds) {
  toastKind_ = kind;
  present(Mode::Toast, text);
  // Started after present(), which stops this timer.
  toastTimer_.start(milliseconds);
}

void OverlayWidget::dismissLoading() {
  if (mode_ != Mode::Loading) return;
  if (covered_ && covered_->millisecondsLeft > 0) {
    // Taken out of covered_ so that it returns only once. A 2000 ms toast covered after 500 ms
    // comes back for about 1500 ms.
    const CoveredToast toast = *std::exchange(covered_, std::nullopt);
    showToastFor(toast.kind, toast.text, toast.millisecondsLeft);
    return;
  }
  covered_.reset();
  present(Mode::Hidden, {});
}

void OverlayWidget::dismiss() {
  covered_.reset();
  present(Mode::Hidden, {});
}

void OverlayWidget::present(Mode mode, const QString& text) {
  // Set before anything else, since updateTapArea() and panelRect() below work from the mode and
  // the text.
  mode_ = mode;
  text_ = text;
  toastTimer_.stop();
  if (mode == Mode::Loading) {
    spinnerTimer_.start();
  } else {
    spinnerTimer_.stop();
  }
  if (mode == Mode::Hidden) {
    hide();
    return;
  }
  if (parentWidget() != nullptr) setGeometry(parentWidget()->rect());
  updateTapArea();
  raise();
  show();
  update();
}

void OverlayWidget::updateTapArea() {
  const bool toast = mode_ == Mode::Toast;
  setAttribute(Qt::WA_TransparentForMouseEvents, !toast);
  if (toast) {
    // The mouse attribute holds for the whole widget, so the mask is what lets clicks beside the
    // panel reach the page. It clips the painting too, which costs nothing because a toast draws
    // only inside its panel.
    setMask(QRegion(panelRect()));
  } else {
    // A mask left from a toast would cut off the loading panel.
    clearMask();
  }
}

void OverlayWidget::mousePressEvent(QMouseEvent* event) {
  if (mode_ == Mode::Toast && panelRect().contains(event->position().toPoint())) {
    dismiss();
    return;
  }
  QWidget::mousePressEvent(event);
}

void OverlayWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The panel is centred in the widget, so a new size moves it and the mask has to follow.
  if (mode_ != Mode::Hidden) updateTapArea();
}

QRect OverlayWidget::panelRect() const {
  const QFontMetrics metrics(font());
  const QRect textBounds = text_.isEmpty()
                               ? QRect()
                               : metrics.boundingRect(QRect(0, 0, kMaxTextWidth, 1000),
                                                      Qt::AlignHCenter | Qt::TextWordWrap, text_);
  const int symbol = hasSymbol() ? style_.indicatorSize : 0;
  const int gap = hasSymbol() && !text_.isEmpty() ? kTextGap : 0;
  const int contentWidth = std::max(symbol, textBounds.width());
  const int contentHeight = symbol + gap + textBounds.height();
  // With a symbol of 45 and a text of 100 by 20, the content is 100 wide and 45 + 10 + 20 = 75
  // high, and the padding makes the panel 132 by 107.
  QRect panel(0, 0, contentWidth + 2 * kPadding, contentHeight + 2 * kPadding);
  panel.moveCenter(rect().center());
  return panel;
}

void OverlayWidget::paintEvent(QPaintEvent*) {
  if (mode_ == Mode::Hidden) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect panel = panelRect();
  painter.setPen(Qt::NoPen);
  painter.setBrush(style_.background);
  painter.drawRoundedRect(panel, style_.cornerRadius, style_.cornerRadius);

  const int symbolSize = hasSymbol() ? style_.indicatorSize : 0;
  const QRect symbol(panel.center().x() - symbolSize / 2, panel.top() + kPadding, symbolSize,
                     symbolSize);
  if (mode_ == Mode::Loading) {
    paintIndicator(painter, symbol);
  } else if (hasSymbol()) {
    paintToastIcon(painter, symbol);
  }
  if (!text_.isEmpty()) {
    painter.setPen(style_.foreground);
    const int gap = hasSymbol() ? kTextGap : 0;
    const int top = hasSymbol() ? symbol.bottom() + gap : panel.top() + kPadding;
    // QRect::bottom() is the last row inside the rectangle, so the height needs the + 1.
    const QRect textArea(panel.left() + kPadding, top, panel.width() - 2 * kPadding,
                         panel.bottom() - kPadding - top + 1);
    painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text_);
  }
}

// A ring of dots whose brightness runs round: the fading-circle indicator.
void OverlayWidget::paintIndicator(QPainter& painter, const QRect& area) const {
  // Dot 0 sits at the top and the others follow clockwise. The age counts how many steps ago a dot
  // was the bright one: at step 2, dot 2 has age 0 and full opacity, dot 11 has age (2 - 11 + 12)
  // % 12 = 3 and opacity 0.8, and dot 3, next in turn, is the faintest with age 11.
  const double radius = area.width() / 2.0;
  const double dot = radius / 4.0;
  const QPointF centre = QRectF(area).center();
  for (int i = 0; i < kSpinnerDots; ++i) {
    const double angle = 2.0 * M_PI * i / kSpinnerDots;
    const QPointF at(centre.x() + (radius - dot) * std::sin(angle),
                     centre.y() - (radius - dot) * std::cos(angle));
    QColor colour = style_.foreground;
    const int age = (spinnerStep_ - i + kSpinnerDots) % kSpinnerDots;
    colour.setAlphaF(1.0 - 0.8 * age / kSpinnerDots);
    painter.setBrush(colour);
    painter.drawEllipse(at, dot / 1.5, dot / 1.5);
  }
}

void OverlayWidget::paintToastIcon(QPainter& painter, const QRect& area) const {
  const QRectF box = QRectF(area).adjusted(6, 6, -6, -6);
  QPen pen(style_.foreground, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(box);
  // Taking 28% off each side leaves the sign the middle 44% of the circle's box.
  const QRectF inner = box.adjusted(box.width() * 0.28, box.height() * 0.28, -box.width() * 0.28,
                                    -box.height() * 0.28);
  switch (toastKind_) {
    case ToastKind::Success: {
      QPainterPath tick;
      tick.moveTo(inner.left(), inner.center().y());
      tick.lineTo(inner.center().x() - inner.width() * 0.1, inner.bottom());
      tick.lineTo(inner.right(), inner.top());
      painter.drawPath(tick);
      break;
    }
    case ToastKind::Error:
      painter.drawLine(inner.topLeft(), inner.bottomRight());
      painter.drawLine(inner.topRight(), inner.bottomLeft());
      break;
    case ToastKind::Info:
      painter.drawLine(QPointF(inner.center().x(), inner.top() + inner.height() * 0.35),
                       QPointF(inner.center().x(), inner.bottom()));
      painter.drawPoint(QPointF(inner.center().x(), inner.top()));
      break;
    case ToastKind::Text:
      break;
  }
}

}  // namespace kiv::ui
