#pragma once

#include "pages/home/new_version_view/ispProxy_widget/proxyList_cell.h"
#include "widget/theme_palette.h"

namespace kiv::ui {

// Draws one row of the favourites: an online row in the shade of its
// parity, any other row with a faint red tint, the hover shade under the
// pointer; the marked star in its column, "Online" in green or "offline" in
// red, and the remark with the edit icon at its column's right end. The
// other cells are drawn as the line list draws them.
class FavoriteListCell : public ProxyListCell {
  Q_OBJECT
 public:
  static constexpr int kStarSize = 15;
  static constexpr int kStarInset = 10;
  static constexpr int kEditIconSize = 14;

  using ProxyListCell::ProxyListCell;

  // Where the star and the edit icon lie in their cells; a press there
  // removes the favourite or edits its remark.
  static QRect starRect(const QRect& cell);
  static QRect editIconRect(const QRect& cell);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 protected:
  QColor rowColor(const QModelIndex& index) const override;

 private:
  // The text on one line, cut with an ellipsis; with `shrink` its font
  // shrinks instead, down to a smallest size, until the text fits.
  void paintText(QPainter* painter, const QStyleOptionViewItem& option, const QRect& area,
                 const QString& text, ThemeColor tone, bool shrink = false) const;
};

}  // namespace kiv::ui
