#include "widget/cut_text_tip.h"

#include <QHelpEvent>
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

}  // namespace kiv::ui
