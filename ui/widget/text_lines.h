#pragma once

#include <QStringList>

class QFontMetrics;

namespace kiv::ui {

// The width of `lines` drawn one under another, with `afterLast` more room
// after the last one (an icon that follows the text).
int textBlockWidth(const QStringList& lines, const QFontMetrics& metrics, int afterLast = 0);

// `text` on one line or on two, whichever makes the narrower block: split
// where the line-breaking rules allow (after a blank, between CJK
// characters), with `afterLast` more room after the last line.
QStringList narrowestTwoLines(const QString& text, const QFontMetrics& metrics, int afterLast = 0);

}  // namespace kiv::ui
