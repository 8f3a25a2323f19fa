#pragma once

#include <QRect>
#include <QString>

class QEvent;
class QHelpEvent;
class QLabel;
class QWidget;

namespace kiv::ui {

// The tooltip of a text drawn on one line: where the text is cut, the
// pointer shows it whole (over `area` of `widget`, all of it when empty);
// where it shows whole, there is no tooltip.
void showCutTextTip(const QHelpEvent* event, QWidget* widget, const QString& whole, bool cut,
                    const QRect& area = {});
// A label that draws `shown` in place of its text answers a tooltip event
// with its whole text where it is cut (unless a tooltip of its own is set);
// whether the event was taken.
bool answerCutLabelTip(QLabel* label, QEvent* event, const QString& shown);

}  // namespace kiv::ui
