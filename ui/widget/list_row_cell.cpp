/*
 * Paints table cells from model roles and measures them by the same rules. Painting fills the row
 * shade, offers the cell to the subclass hook, then tries button, link, star and finally flag with
 * text. controlRect places the controls for the painting and for outside callers alike, while
 * shownText settles area, font and cut for both the drawing and the tooltip, so changes to a
 * layout belong in those two. The setters for theme and hovered row only store their value; the
 * view has to repaint before it shows.
 */
#include "widget/list_row_cell.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "pages/home/viewmodel/line_list_cells.h"
#include "pages/home/viewmodel/list_cell_roles.h"
#include "widget/cut_text_tip.h"
#include "widget/theme_icons.h"
#include "widget/theme_palette.h"

namespace kiv::ui {
namespace {

constexpr int kFlagGap = 5;
constexpr int kButtonPadding = 8;
constexpr int kButtonLeastWidth = 44;
// Free after a text, a button or a link at the end of its cell.
constexpr int kEndRoom = 2;

// Padding counts on both sides: a 40 pixel text gives 40 + 16 = 56, while a 20 pixel text would
// give 36 and is raised to 44.
int buttonWidth(const QString& text, const QFontMetrics& metrics) {
  return std::max(kButtonLeastWidth, metrics.horizontalAdvance(text) + 2 * kButtonPadding);
}

int linkWidth(const QString& text, const QFontMetrics& metrics) {
  return metrics.horizontalAdvance(text) + 2;
}

}  // namespace

// Has to agree with the margins in shownText: a 50 pixel text asks for 6 + 50 + 1 + 2 = 59, and
// shownText takes 8 off again, leaving 51, one pixel more than the text needs. A flag is not
// counted.
int ListRowCell::cellWidthForText(const QString& text, const QFontMetrics& metrics) {
  return kCellInset + metrics.horizontalAdvance(text) + 1 + kEndRoom;
}

int ListRowCell::cellWidthForButton(const QString& text, const QFontMetrics& metrics) {
  return kCellInset + buttonWidth(text, metrics) + kEndRoom;
}

int ListRowCell::cellWidthForLink(const QString& text, const QFontMetrics& metrics) {
  return kCellInset + linkWidth(text, metrics) + kEndRoom;
}

// Roles are tried in the order paint uses, so a cell carrying several gets the rectangle of the
// control that is drawn. Buttons and links are narrowed to end at the cell's right edge, down to
// zero width when the cell is no wider than the inset; the star keeps its size.
QRect ListRowCell::controlRect(const QRect& cell, const QModelIndex& index,
                               const QFontMetrics& metrics) const {
  const auto centred = [&cell](int width, int height) {
    // QRect's centre rounds down, hence the added 1: in a row from y 0 to 43 the centre is 21, so
    // a button 20 high starts at 21 - 10 + 1 = 12 and has 12 pixels free above and below.
    return QRect(cell.left() + kCellInset, cell.center().y() - height / 2 + 1,
                 std::min(width, std::max(0, cell.width() - kCellInset)), height);
  };
  if (const QVariant button = index.data(kCellButtonRole); button.isValid()) {
    return centred(buttonWidth(button.toString(), metrics), kButtonHeight);
  }
  if (const QVariant link = index.data(kCellLinkRole); link.isValid()) {
    return centred(linkWidth(link.toString(), metrics), metrics.height());
  }
  if (index.data(kCellStarRole).isValid()) {
    return QRect(cell.center().x() - kStarSize / 2, cell.center().y() - kStarSize / 2 + 1,
                 kStarSize, kStarSize);
  }
  return {};
}

void ListRowCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
  // The helpers change pen, font, clip and render hints without undoing all of it; this save and
  // the restore at the end keep those changes out of the next cell.
  painter->save();
  paintBackground(painter, option, index);
  painter->setFont(option.font);
  if (!paintOwnCell(painter, option, index)) {
    const QRect control = controlRect(option.rect, index, option.fontMetrics);
    if (const QVariant button = index.data(kCellButtonRole); button.isValid()) {
      paintButton(painter, control, button.toString());
    } else if (const QVariant link = index.data(kCellLinkRole); link.isValid()) {
      paintLink(painter, control, link.toString(), option.font);
    } else if (const QVariant star = index.data(kCellStarRole); star.isValid()) {
      const QIcon icon =
          themeIcon(star.toBool() ? QStringLiteral("star-filled") : QStringLiteral("star"), dark_,
                    star.toBool() ? ThemeColor::Warning : ThemeColor::TextSecondary);
      icon.paint(painter, control);
    } else {
      paintText(painter, option, index);
    }
  }
  painter->restore();
}

void ListRowCell::paintBackground(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  // Hover wins over the offline tint, and that over parity. The initial hovered row of -1 matches
  // no valid index, so nothing is highlighted until a row is set.
  const bool hovered = index.row() == hoveredRow_;
  const bool offline = index.data(kRowToneRole).value<RowTone>() == RowTone::Offline;
  const ThemeColor shade = hovered                ? ThemeColor::RowHover
                           : offline              ? ThemeColor::ErrorTint
                           : index.row() % 2 == 0 ? ThemeColor::Card
                                                  : ThemeColor::RowAlternate;
  painter->fillRect(option.rect, themeColor(shade, dark_));
}

ListRowCell::ShownText ListRowCell::shownText(const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const {
  QRect area = option.rect.adjusted(kCellInset, 0, -kEndRoom, 0);
  const QString flag = index.data(kCountryFlagRole).toString();
  if (!flag.isEmpty()) {
    // Only the left edge moves. In a cell 100 wide the area starts at 6 and is 92 wide; an 18
    // pixel flag shifts the start by 18 + 5 to 29 and leaves 69 for the text. The flag is measured
    // in the cell's font, as flagPicture does, so the two stay aligned.
    area.setLeft(area.left() + QFontMetrics(option.font).horizontalAdvance(flag) + kFlagGap);
  }
  const QString value = index.data(Qt::DisplayRole).toString();
  const QFont font =
      index.data(kCellFitRole).toBool() ? fitted(option.font, value, area.width()) : option.font;
  // Cutting follows fitting because a text held at the smallest size can still be too wide. A
  // narrow cell with a flag can make the width negative, which counts as 0 here.
  return {area, font,
          QFontMetrics(font).elidedText(value, Qt::ElideRight, std::max(0, area.width()))};
}

void ListRowCell::paintText(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  const QString flag = index.data(kCountryFlagRole).toString();
  if (!flag.isEmpty()) {
    const QRect inside = option.rect.adjusted(kCellInset, 0, -kEndRoom, 0);
    const QPixmap& picture = flagPicture(flag, option.font, painter->device()->devicePixelRatioF());
    const QSize size = picture.deviceIndependentSize().toSize();
    painter->save();
    // The flag keeps its full size in a narrow column, so the clip stops it from running into the
    // neighbouring cell.
    painter->setClipRect(inside);
    painter->drawPixmap(inside.left(), inside.center().y() - size.height() / 2, picture);
    painter->restore();
  }
  const CellTone tone = index.data(kCellToneRole).value<CellTone>();
  const ThemeColor colour = tone == CellTone::Good  ? ThemeColor::Success
                            : tone == CellTone::Bad ? ThemeColor::Error
                                                    : ThemeColor::TextPrimary;
  // A cell may give a colour of its own instead of a tone.
  const QVariant own = index.data(Qt::ForegroundRole);
  painter->setPen(own.canConvert<QColor>() ? own.value<QColor>() : themeColor(colour, dark_));
  const ShownText shown = shownText(option, index);
  painter->setFont(shown.font);
  painter->drawText(shown.area, Qt::AlignLeft | Qt::AlignVCenter, shown.text);
}

bool ListRowCell::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                            const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip || !index.isValid()) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  // Only a cut text has more to show than the cell.
  const QString whole = index.data(Qt::DisplayRole).toString();
  // Asks shownText just as the drawing does, so the tip's idea of a cut text matches what is on
  // screen, shrunk font included.
  const bool cut = controlRect(option.rect, index, option.fontMetrics).isEmpty() &&
                   !index.data(kCellStarRole).isValid() && shownText(option, index).text != whole;
  showCutTextTip(event, view->viewport(), whole, cut, option.rect);
  return true;
}

QFont ListRowCell::fitted(const QFont& font, const QString& text, int width) {
  QFont smaller = font;
  const int natural = QFontMetrics(font).horizontalAdvance(text);
  // The zero test matters when the width is negative: an empty text would pass the first test and
  // then be divided by.
  if (natural <= width || natural == 0) return smaller;
  // Below this size a text is no longer read: it is cut instead.
  constexpr qreal kSmallestPoints = 7.0;
  // Scales in proportion to the width: a 12 point text 120 wide shrinks to 12 * 90 / 120 = 9
  // points for a width of 90. For a width of 60 it would be 6, so it stays at 7 and the caller has
  // to cut it.
  smaller.setPointSizeF(std::max(kSmallestPoints, font.pointSizeF() * width / natural));
  return smaller;
}

void ListRowCell::paintButton(QPainter* painter, const QRect& area, const QString& text) const {
  painter->setRenderHint(QPainter::Antialiasing, true);
  const QColor accent = themeColor(ThemeColor::Accent, dark_);
  painter->setPen(QPen(accent, 1));
  painter->setBrush(Qt::NoBrush);
  // Half a pixel inwards puts the one pixel pen on pixel centres, so the border is crisp and stays
  // inside the area.
  painter->drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  painter->setPen(accent);
  // Fitting aims 2 pixels narrower than the cut below allows, which gives a shrunk text some slack
  // before it gets an ellipsis.
  painter->setFont(fitted(painter->font(), text, area.width() - 6));
  painter->drawText(area, Qt::AlignCenter,
                    painter->fontMetrics().elidedText(text, Qt::ElideRight, area.width() - 4));
}

void ListRowCell::paintLink(QPainter* painter, const QRect& area, const QString& text,
                            const QFont& font) const {
  QFont underlined = font;
  underlined.setUnderline(true);
  painter->setFont(underlined);
  painter->setPen(themeColor(ThemeColor::Accent, dark_));
  painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                    painter->fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
}

// The reference points into the cache and may be invalidated by the next insertion, so use it
// before asking for another flag. The key includes the pixel ratio, so screens of different
// density get separate pictures.
const QPixmap& ListRowCell::flagPicture(const QString& flag, const QFont& font,
                                        qreal pixelRatio) const {
  // Colour emoji are large bitmaps that take milliseconds to scale: each
  // flag is drawn once per font and kept.
  const QString key = flag + font.key() + QString::number(pixelRatio);
  auto found = flags_.constFind(key);
  if (found != flags_.cend()) return *found;
  const QFontMetrics metrics(font);
  // Sized in device pixels: an 18 by 22 flag at ratio 2 takes 36 by 44. Setting the ratio on the
  // picture lets the drawing below work in logical units.
  QPixmap picture(QSize(metrics.horizontalAdvance(flag), metrics.height()) * pixelRatio);
  picture.setDevicePixelRatio(pixelRatio);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setFont(font);
  painter.drawText(QRectF(QPointF(0, 0), picture.deviceIndependentSize()),
                   Qt::AlignLeft | Qt::AlignVCenter, flag);
  // Painting ends before the picture is copied into the cache, so no painter is still active on
  // it.
  painter.end();
  return *flags_.insert(key, picture);
}

QSize ListRowCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
}

}  // namespace kiv::ui
