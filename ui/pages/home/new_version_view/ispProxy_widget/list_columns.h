#pragma once

#include <QList>

namespace kiv::ui {

// The widest port a list shows: every list shows a bound port whole.
inline constexpr char kWidestPort[] = "65535";

// One column of a list: a fixed width, or else a share of the width the
// fixed columns leave; either way at least `least` wide (its title's room)
// when the list is wide enough for every column's least.
struct ListColumnWidth {
  int share = 0;
  int fixed = 0;
  int least = 0;
  // For a list header (SortListHeader::fitColumnWidths), texts measured in
  // the rows' font: one the cells always show whole (a bound port), and one
  // they show whole while the list has room for it (an address, a time);
  // in a narrower list that one is cut, and the pointer shows it whole.
  const char* whole = nullptr;
  const char* roomFor = nullptr;
};

// Whether `width` holds every column at its least (or fixed) width.
bool leastWidthsFit(const QList<ListColumnWidth>& columns, int width);

// The widths of the columns across `width`. A list's header and rows both
// take theirs from here for the same width, so titles stand over their
// cells; the rounding remainder goes to the last shared column. The least
// widths count only when they all fit.
QList<int> listColumnWidths(const QList<ListColumnWidth>& columns, int width);

}  // namespace kiv::ui
