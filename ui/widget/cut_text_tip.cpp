#include "widget/cut_text_tip.h"

#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

namespace kiv::ui {

void showCutTextTip(const QHelpEvent* event, QWidget* widget, const QString& whole, bool cut,
                    const QRect& area) {
  if (cut && !whole.isEmpty()) {
    QToolTip::showText(event->globalPos(), whole, widget, area);
  } else {
    QToolTip::hideText();
  }
}

bool answerCutLabelTip(QLabel* label, QEvent* event, const QString& shown) {
  if (event->type() != QEvent::ToolTip || !label->toolTip().isEmpty()) return false;
  showCutTextTip(static_cast<QHelpEvent*>(event), label, label->text(), shown != label->text());
  return true;
}

}  // namespace kiv::ui
