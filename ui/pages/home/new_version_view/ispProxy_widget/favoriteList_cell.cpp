/*
 * Paints the favourites' own cells: the star, the online state and the remark with its edit icon.
 * paintOwnCell picks the drawing by column and returns false, with nothing drawn, for the columns
 * it has no case for. The icon rectangles come from static functions, so painting and hit testing
 * can share one geometry. Texts go through paintFavoriteText, which can shrink the font before it
 * cuts the text.
 */
#include "pages/home/new_version_view/ispProxy_widget/favoriteList_cell.h"

#include <QPainter>

#include "pages/home/viewmodel/favorite_list_cells.h"
#include "pages/home/viewmodel/list_cell_roles.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

// The edit icon keeps this distance from its column's right end.
constexpr int kEditIconMargin = 8;
// A text that shrinks to fit gets no smaller than this share of its size.
constexpr qreal kSmallestShrink = 0.6;

FavoriteColumn columnOf(const QModelIndex& index) { return FavoriteColumn(index.column()); }

// The font made smaller, a step at a time, until the text fits the width or
// the smallest size is reached.
QFont fittedFont(QFont font, const QString& text, int width) {
  // QFont reports -1 for the unit it was not set in, so the size is read and written in the unit
  // the font uses.
  const bool inPixels = font.pixelSize() > 0;
  const qreal full = inPixels ? font.pixelSize() : font.pointSizeF();
  // The unrounded size is carried from step to step, so rounding cannot stall the loop. From 14
  // pixels it tries 13, 12, 11, 10, 9 and 8; the next step, 7.8, is below 14 * 0.6 = 8.4 and ends
  // the loop unapplied. That limit also ends it when the width is zero or negative.
  for (qreal size = full; QFontMetrics(font).horizontalAdvance(text) > width;) {
    size *= 0.92;
    if (size < full * kSmallestShrink) break;
    if (inPixels) {
      font.setPixelSize(std::max(1, qRound(size)));
    } else {
      font.setPointSizeF(size);
    }
  }
  return font;
}

}  // namespace

QRect FavoriteListCell::starRect(const QRect& cell) {
  return {cell.left() + kStarInset, cell.center().y() - kStarSize / 2, kStarSize, kStarSize};
}

QRect FavoriteListCell::editIconRect(const QRect& cell) {
  // QRect::right() is the last pixel inside the cell, hence the + 1. In a cell of pixels 0 to 99
  // the icon starts at 99 - 8 - 14 + 1 = 78 and covers 78 to 91, which leaves 8 pixels free.
  return {cell.right() - kEditIconMargin - kEditIconSize + 1, cell.center().y() - kEditIconSize / 2,
          kEditIconSize, kEditIconSize};
}

bool FavoriteListCell::paintOwnCell(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  const FavoriteColumn column = columnOf(index);
  const QString text = index.data(Qt::DisplayRole).toString();
  switch (column) {
    case FavoriteColumn::Star:
      themeIcon(QStringLiteral("star-filled"), isDark(), ThemeColor::Warning)
          .paint(painter, starRect(option.rect));
      return true;
    case FavoriteColumn::Online: {
      // The colour follows the row's tone, not the text; a tone other than Offline counts as
      // online.
      const bool online = index.data(kRowToneRole).value<RowTone>() != RowTone::Offline;
      paintFavoriteText(painter, option, option.rect, text,
                        online ? ThemeColor::Success : ThemeColor::Error, true);
      return true;
    }
    case FavoriteColumn::Remark: {
      const QRect icon = editIconRect(option.rect);
      QRect area = option.rect;
      // The text area ends before the icon, so a long remark is cut there and does not run under
      // it.
      area.setRight(icon.left() - 4);
      paintFavoriteText(painter, option, area, text, ThemeColor::TextPrimary);
      themeIcon(QStringLiteral("edit"), isDark(), ThemeColor::Accent).paint(painter, icon);
      return true;
    }
    default:
      return false;
  }
}

void FavoriteListCell::paintFavoriteText(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QRect& area, const QString& text, ThemeColor tone,
                                         bool shrink) const {
  const QRect inner = area.adjusted(kCellInset, 0, -4, 0);
  QFont font = option.font;
  if (shrink) font = fittedFont(font, text, inner.width());
  painter->setFont(font);
  painter->setPen(themeColor(tone, isDark()));
  // Eliding still applies after shrinking, for a text too long even at the smallest size. A very
  // narrow column makes the inner width negative, so it is held at 0.
  painter->drawText(
      inner, Qt::AlignLeft | Qt::AlignVCenter,
      QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, inner.width())));
}

}  // namespace kiv::ui
