#include "widget/fit_label.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "widget/cut_text_tip.h"

namespace kiv::ui {
namespace {

// A font of `scale` times the size of `font`, kept in the unit it was given
// in (style sheets give pixels).
QFont scaled(const QFont& font, qreal scale) {
  QFont result = font;
  if (font.pixelSize() > 0) {
    result.setPixelSize(std::max(1, static_cast<int>(std::floor(font.pixelSize() * scale))));
  } else {
    result.setPointSizeF(font.pointSizeF() * scale);
  }
  return result;
}

}  // namespace

FitLabel::FitLabel(QWidget* parent, qreal minimumScale)
    : QLabel(parent), minimumScale_(minimumScale) {
  setWordWrap(false);
}

QSize FitLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QFont FitLabel::fittingFont(int width) const {
  const int needed = fontMetrics().horizontalAdvance(text());
  if (needed <= width || needed == 0) return font();
  // The advance is not quite proportional to the size: step down until it fits.
  for (qreal scale = static_cast<qreal>(width) / needed; scale >= minimumScale_; scale -= 0.02) {
    const QFont candidate = scaled(font(), scale);
    if (QFontMetrics(candidate).horizontalAdvance(text()) <= width) return candidate;
  }
  return scaled(font(), minimumScale_);
}

QString FitLabel::shownText() const {
  const int width = contentsRect().width();
  return QFontMetrics(fittingFont(width)).elidedText(text(), Qt::ElideRight, width);
}

bool FitLabel::event(QEvent* event) {
  return answerCutLabelTip(this, event, shownText()) || QLabel::event(event);
}

void FitLabel::paintEvent(QPaintEvent* event) {
  const QRect room = contentsRect();
  if (fontMetrics().horizontalAdvance(text()) <= room.width()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.setFont(fittingFont(room.width()));
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(room, static_cast<int>(alignment()) | Qt::TextSingleLine, shownText());
}

}  // namespace kiv::ui
