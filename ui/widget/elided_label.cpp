#include "widget/elided_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "widget/cut_text_tip.h"

namespace kiv::ui {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setTextFormat(Qt::PlainText);
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QSize ElidedLabel::sizeHint() const { return {0, QLabel::sizeHint().height()}; }

QString ElidedLabel::shownText() const {
  // Only the first line: the label is one line high.
  const QString line = text().section(QLatin1Char('\n'), 0, 0);
  return fontMetrics().elidedText(line, Qt::ElideRight, contentsRect().width());
}

bool ElidedLabel::event(QEvent* event) {
  return answerCutLabelTip(this, event, shownText()) || QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOption option;
  option.initFrom(this);
  style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextSingleLine,
                        option.palette, isEnabled(), shownText(), foregroundRole());
}

}  // namespace kiv::ui
