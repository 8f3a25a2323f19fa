#pragma once

#include "widget/list_row_cell.h"
#include "widget/theme_palette.h"

namespace kiv::ui {

// Draws one row of the favourites as a list row (an offline row with a
// faint red tint), with cells of their own: the marked star in its column,
// "Online" in green or "offline" in red, and the remark with the edit icon
// at its column's right end.
class FavoriteListCell : public ListRowCell {
  Q_OBJECT
 public:
  static constexpr int kStarInset = 10;
  static constexpr int kEditIconSize = 14;

  using ListRowCell::ListRowCell;

  // Where the star and the edit icon lie in their cells; a press there
  // removes the favourite or edits its remark.
  static QRect starRect(const QRect& cell);
  static QRect editIconRect(const QRect& cell);

 protected:
  bool paintOwnCell(QPainter* painter, const QStyleOptionViewItem& option,
                    const QModelIndex& index) const override;

 private:
  // The text on one line, cut with an ellipsis; with `shrink` its font
  // shrinks instead, down to a smallest size, until the text fits.
  void paintFavoriteText(QPainter* painter, const QStyleOptionViewItem& option, const QRect& area,
                         const QString& text, ThemeColor tone, bool shrink = false) const;
};

}  // namespace kiv::ui
