#pragma once

#include <QList>

namespace kiv::ui {

// One column of a list: a fixed width, or else a share of the width the
// fixed columns leave.
struct ListColumnWidth {
  int share = 0;
  int fixed = 0;
};

// The widths of the columns across `width`. A list's header and rows both
// take theirs from here for the same width, so titles stand over their
// cells; the rounding remainder goes to the last shared column.
QList<int> listColumnWidths(const QList<ListColumnWidth>& columns, int width);

}  // namespace kiv::ui
