#include "pages/home/new_version_view/ispProxy_widget/list_columns.h"

#include <algorithm>

namespace kiv::ui {
namespace {

int fixedWidthOf(const ListColumnWidth& column, bool withLeast) {
  return withLeast ? std::max(column.fixed, column.least) : column.fixed;
}

}  // namespace

bool leastWidthsFit(const QList<ListColumnWidth>& columns, int width) {
  int needed = 0;
  for (const ListColumnWidth& column : columns) needed += std::max(column.fixed, column.least);
  return needed <= width;
}

QList<int> listColumnWidths(const QList<ListColumnWidth>& columns, int width) {
  const bool withLeast = leastWidthsFit(columns, width);
  QList<int> widths(columns.size(), 0);
  QList<int> pool;  // shared columns not yet held at their least
  int spread = width;
  for (int i = 0; i < columns.size(); ++i) {
    if (columns[i].share > 0) {
      pool.append(i);
    } else {
      widths[i] = fixedWidthOf(columns[i], withLeast);
      spread -= widths[i];
    }
  }
  spread = std::max(0, spread);
  // A shared column whose share is below its least takes its least; the
  // others share what is left, until every share covers its column's least.
  for (bool held = withLeast; held;) {
    held = false;
    int shareTotal = 0;
    for (const int i : pool) shareTotal += columns[i].share;
    for (int k = 0; k < pool.size(); ++k) {
      const ListColumnWidth& column = columns[pool[k]];
      if (spread * column.share / shareTotal >= column.least) continue;
      widths[pool[k]] = column.least;
      spread -= column.least;
      pool.removeAt(k);
      held = true;
      break;
    }
  }
  int shareTotal = 0;
  for (const int i : pool) shareTotal += columns[i].share;
  int given = 0;
  for (const int i : pool) {
    widths[i] = spread * columns[i].share / shareTotal;
    given += widths[i];
  }
  if (!pool.isEmpty()) widths[pool.back()] += spread - given;
  return widths;
}

}  // namespace kiv::ui
