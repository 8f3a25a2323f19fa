#include "pages/home/new_version_view/ispProxy_widget/list_columns.h"

#include <algorithm>

namespace kiv::ui {

QList<int> listColumnWidths(const QList<ListColumnWidth>& columns, int width) {
  int fixedTotal = 0;
  int shareTotal = 0;
  for (const ListColumnWidth& column : columns) {
    fixedTotal += column.fixed;
    shareTotal += column.share;
  }
  const int spread = std::max(0, width - fixedTotal);
  QList<int> widths;
  widths.reserve(columns.size());
  int given = 0;
  int lastShared = -1;
  for (const ListColumnWidth& column : columns) {
    if (column.share > 0 && shareTotal > 0) {
      widths.append(spread * column.share / shareTotal);
      given += widths.back();
      lastShared = int(widths.size()) - 1;
    } else {
      widths.append(column.fixed);
    }
  }
  if (lastShared >= 0) widths[lastShared] += spread - given;
  return widths;
}

}  // namespace kiv::ui
