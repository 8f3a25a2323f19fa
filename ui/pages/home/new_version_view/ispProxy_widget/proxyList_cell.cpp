/*
 * Paints list cells for a table view: background, optional flag picture, then one line of elided
 * text. The flag, text and colour come from the model's roles, while the theme and hovered row are
 * set on the delegate beforehand. Flags go through a cache that the const paint path fills as it
 * meets new ones.
 */
#include "pages/home/new_version_view/ispProxy_widget/proxyList_cell.h"

#include <QPainter>

#include "pages/home/viewmodel/line_list_cells.h"
#include "widget/theme_palette.h"

namespace kiv::ui {
namespace {

// The gap between a country's flag and its name.
constexpr int kFlagGap = 5;

}  // namespace

void ProxyListCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
  // The painter is shared with the cells drawn after this one, so font and pen are put back at the
  // end.
  painter->save();
  painter->fillRect(option.rect, rowColor(index));

  QRect text = option.rect.adjusted(kCellInset, 0, -4, 0);
  painter->setFont(option.font);
  // A cell may ask for a colour of its own (a verdict in green or red).
  const QVariant colour = index.data(Qt::ForegroundRole);
  painter->setPen(colour.canConvert<QColor>() ? colour.value<QColor>()
                                              : themeColor(ThemeColor::TextPrimary, dark_));
  const QFontMetrics& metrics = option.fontMetrics;
  const QString flag = index.data(kCountryFlagRole).toString();
  if (!flag.isEmpty()) {
    const QPixmap& picture = flagPicture(flag, option.font, painter->device()->devicePixelRatioF());
    const QSize size = picture.deviceIndependentSize().toSize();
    painter->save();
    // In a narrow column the flag is cut at the cell's text area, not drawn over its neighbour.
    // The inner save and restore lift the clip again before the text.
    painter->setClipRect(text);
    // Centred by hand: in a 44 pixel row starting at 0 the centre is 21, so a flag 16 high starts
    // at 13.
    painter->drawPixmap(text.left(), text.center().y() - size.height() / 2, picture);
    painter->restore();
    text.setLeft(text.left() + size.width() + kFlagGap);
  }
  const QString value = index.data(Qt::DisplayRole).toString();
  // The flag can use up more than the cell: 30 wide leaves 16 after the insets, and a 20 wide flag
  // plus the gap makes that -9, which is raised to 0.
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    metrics.elidedText(value, Qt::ElideRight, std::max(0, text.width())));
  painter->restore();
}

QColor ProxyListCell::rowColor(const QModelIndex& index) const {
  // Hover wins over parity. With hoveredRow_ at -1 no real row matches, so rows 0 and 2 get Card,
  // 1 and 3 RowAlternate.
  const ThemeColor shade = index.row() == hoveredRow_ ? ThemeColor::RowHover
                           : index.row() % 2 == 0     ? ThemeColor::Card
                                                      : ThemeColor::RowAlternate;
  return themeColor(shade, dark_);
}

const QPixmap& ProxyListCell::flagPicture(const QString& flag, const QFont& font,
                                          qreal pixelRatio) const {
  // Font and pixel ratio are part of the key, so a font change or a move to another screen draws a
  // new picture instead of scaling an old one.
  const QString key = flag + font.key() + QString::number(pixelRatio);
  auto found = flags_.constFind(key);
  if (found != flags_.cend()) return *found;
  const QFontMetrics metrics(font);
  // A 20 by 16 flag at ratio 2 gets 40 by 32 real pixels, yet still measures 20 by 16 in layout
  // units.
  QPixmap picture(QSize(metrics.horizontalAdvance(flag), metrics.height()) * pixelRatio);
  picture.setDevicePixelRatio(pixelRatio);
  // A new pixmap's contents are undefined, and the row's shade must show through around the flag.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setFont(font);
  painter.drawText(QRectF(QPointF(0, 0), picture.deviceIndependentSize()),
                   Qt::AlignLeft | Qt::AlignVCenter, flag);
  // Painting must end before the picture is copied into the cache.
  painter.end();
  // The reference points into flags_, so use it before another call adds an entry.
  return *flags_.insert(key, picture);
}

QSize ProxyListCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The height is the same for each row whatever its content; only the width comes from the base
  // class.
  return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
}

}  // namespace kiv::ui
