#pragma once

#include "widget/list_row_cell.h"

namespace kiv::ui {

// A row of the today list: the list row's cells, and the tag column's
// bordered "Traffic" and "API" boxes.
class TodayListCell : public ListRowCell {
  Q_OBJECT
 public:
  static constexpr int kTrafficTagWidth = 44;
  static constexpr int kApiTagWidth = 28;
  static constexpr int kTagGap = 5;
  static constexpr int kTagHeight = 20;

  using ListRowCell::ListRowCell;

  // The tag column's width for the tags present in the list.
  static int tagColumnWidth(bool both, bool traffic, bool api);

 protected:
  bool paintOwnCell(QPainter* painter, const QStyleOptionViewItem& option,
                    const QModelIndex& index) const override;
};

}  // namespace kiv::ui
