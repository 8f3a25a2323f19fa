/*
 * Sizes the today list's tag column and paints its cells as outlined, labelled boxes, both from
 * the same width constants, so the boxes fit the column.
 */
#include "pages/home/new_version_view/ispProxy_widget/todayList_cell.h"

#include <QPainter>

#include "pages/home/viewmodel/list_cell_roles.h"
#include "pages/home/viewmodel/today_list_cells.h"
#include "widget/theme_palette.h"

namespace kiv::ui {

int TodayListCell::tagColumnWidth(bool both, bool traffic, bool api) {
  // Two boxes with the gap between them: 44 + 5 + 28 = 77 pixels. This case comes first because it
  // outranks the single-tag flags.
  if (both) return kTrafficTagWidth + kTagGap + kApiTagWidth;
  if (traffic) return kTrafficTagWidth;
  if (api) return kApiTagWidth;
  return 0;
}

bool TodayListCell::paintOwnCell(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const QVariant tags = index.data(kCellTagsRole);
  // Returns before the painter is changed, so a cell without tag data leaves it as it was.
  if (!tags.isValid()) return false;
  painter->setClipRect(option.rect);
  painter->setRenderHint(QPainter::Antialiasing, true);
  QFont small = option.font;
  small.setPointSizeF(option.font.pointSizeF() * 0.85);
  painter->setFont(small);
  int left = option.rect.left();
  // In a row from y 0, 40 high, the centre is 19, so the box covers 10 to 29.
  const int top = option.rect.center().y() - kTagHeight / 2 + 1;
  // The tag names are the provider's words, the same in every language.
  const auto box = [&](int width, const QString& text, ThemeColor colour) {
    const QRect area(left, top, width, kTagHeight);
    painter->setPen(QPen(themeColor(colour, isDark()), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter->drawText(area, Qt::AlignCenter, text);
    left += width + kTagGap;
  };
  // Each bit is tested alone; API moves 49 pixels right only after Traffic.
  if (tags.toInt() & kTagTraffic)
    box(kTrafficTagWidth, QStringLiteral("Traffic"), ThemeColor::Warning);
  if (tags.toInt() & kTagApi) box(kApiTagWidth, QStringLiteral("API"), ThemeColor::Accent);
  return true;
}

}  // namespace kiv::ui
