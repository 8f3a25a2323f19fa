#pragma once

#include <QRect>
#include <QString>

class QHelpEvent;
class QWidget;

namespace kiv::ui {

// The tooltip of a text drawn on one line: where the text is cut, the
// pointer shows it whole (over `area` of `widget`, all of it when empty);
// where it shows whole, there is no tooltip.
void showCutTextTip(const QHelpEvent* event, QWidget* widget, const QString& whole, bool cut,
                    const QRect& area = {});

}  // namespace kiv::ui
