#include "pages/home/new_version_view/ispProxy_widget/favoriteList_cell.h"

#include <QPainter>

#include "pages/home/viewmodel/favorite_list_cells.h"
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
  const bool inPixels = font.pixelSize() > 0;
  const qreal full = inPixels ? font.pixelSize() : font.pointSizeF();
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
  return {cell.right() - kEditIconMargin - kEditIconSize + 1, cell.center().y() - kEditIconSize / 2,
          kEditIconSize, kEditIconSize};
}

QColor FavoriteListCell::rowColor(const QModelIndex& index) const {
  if (index.row() == hoveredRow()) return themeColor(ThemeColor::RowHover, isDark());
  if (index.data(kFavoriteOnlineRole).toBool()) return ProxyListCell::rowColor(index);
  return themeColor(ThemeColor::ErrorTint, isDark());
}

void FavoriteListCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  const FavoriteColumn column = columnOf(index);
  if (column != FavoriteColumn::Star && column != FavoriteColumn::Online &&
      column != FavoriteColumn::Remark) {
    ProxyListCell::paint(painter, option, index);
    return;
  }
  painter->save();
  painter->fillRect(option.rect, themeColor(ThemeColor::Card, isDark()));
  painter->fillRect(option.rect, rowColor(index));
  const QString text = index.data(Qt::DisplayRole).toString();
  switch (column) {
    case FavoriteColumn::Star:
      themeIcon(QStringLiteral("star-filled"), isDark(), ThemeColor::Warning)
          .paint(painter, starRect(option.rect));
      break;
    case FavoriteColumn::Online:
      paintText(painter, option, option.rect, text,
                index.data(kFavoriteOnlineRole).toBool() ? ThemeColor::Success : ThemeColor::Error,
                true);
      break;
    default: {
      const QRect icon = editIconRect(option.rect);
      QRect area = option.rect;
      area.setRight(icon.left() - 4);
      paintText(painter, option, area, text, ThemeColor::TextPrimary);
      themeIcon(QStringLiteral("edit"), isDark(), ThemeColor::Accent).paint(painter, icon);
      break;
    }
  }
  painter->restore();
}

void FavoriteListCell::paintText(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QRect& area, const QString& text, ThemeColor tone,
                                 bool shrink) const {
  const QRect inner = area.adjusted(kCellInset, 0, -4, 0);
  QFont font = option.font;
  if (shrink) font = fittedFont(font, text, inner.width());
  painter->setFont(font);
  painter->setPen(themeColor(tone, isDark()));
  painter->drawText(
      inner, Qt::AlignLeft | Qt::AlignVCenter,
      QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, inner.width())));
}

}  // namespace kiv::ui
