/*
 * Measures blocks of text and searches the line-break positions for the two-line split with the
 * smallest width.
 */
#include "widget/text_lines.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace kiv::ui {

int textBlockWidth(const QStringList& lines, const QFontMetrics& metrics, int afterLast) {
  int widest = 0;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const int line = metrics.horizontalAdvance(lines[i]) + 1;
    // The extra room counts on the last line alone: advances of 50 and 40 with afterLast 20 give
    // max(51, 61) = 61.
    widest = std::max(widest, line + (i + 1 == lines.size() ? afterLast : 0));
  }
  return widest;
}

QStringList narrowestTwoLines(const QString& text, const QFontMetrics& metrics, int afterLast) {
  QStringList best{text};
  int bestWidth = textBlockWidth(best, metrics, afterLast);
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
  // The finder returns -1 when it runs out; a break at the very end is refused too, as it would
  // leave an empty second line.
  for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < text.size();
       at = breaks.toNextBoundary()) {
    const QStringList split{text.left(at).trimmed(), text.mid(at).trimmed()};
    // Strictly narrower, so on a tie the single line, or else the earlier split, stays.
    if (const int width = textBlockWidth(split, metrics, afterLast); width < bestWidth) {
      best = split;
      bestWidth = width;
    }
  }
  return best;
}

}  // namespace kiv::ui
