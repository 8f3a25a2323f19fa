#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace kiv::ui {

// Draws one row of a list screen from the roles of list_cell_roles.h: the
// row's shade (by parity, a faint red for an offline row, the hover shade
// under the pointer), then per cell either a small bordered button, an
// underlined link, a favourite star, or the flag and text (in the cell's
// own colour, Qt::ForegroundRole, or its tone's), on one line, cut with an
// ellipsis or shrunk to fit; the pointer on a cut text shows it whole.
// Subclasses draw cells of their own kind first.
class ListRowCell : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 44;
  static constexpr int kCellInset = 6;
  static constexpr int kButtonHeight = 20;
  static constexpr int kStarSize = 15;

  using QStyledItemDelegate::QStyledItemDelegate;

  void setDark(bool dark) { dark_ = dark; }
  bool isDark() const { return dark_; }
  void setHoveredRow(int row) { hoveredRow_ = row; }
  int hoveredRow() const { return hoveredRow_; }

  // Where the cell's button, link or star lies; empty when it has none. A
  // press counts only there.
  QRect controlRect(const QRect& cell, const QModelIndex& index, const QFontMetrics& metrics) const;
  // The width of a cell that shows that text, button or link whole.
  static int cellWidthForText(const QString& text, const QFontMetrics& metrics);
  static int cellWidthForButton(const QString& text, const QFontMetrics& metrics);
  static int cellWidthForLink(const QString& text, const QFontMetrics& metrics);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 protected:
  // Draws a cell of the subclass's own kind; false leaves it to this class.
  virtual bool paintOwnCell(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const {
    return false;
  }
  void paintText(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const;
  // A text cell as it is drawn: where its text stands, in which font, and
  // what of it shows.
  struct ShownText {
    QRect area;
    QFont font;
    QString text;
  };
  ShownText shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;
  // The font made smaller so that the text fits the width, down to a
  // readable size.
  static QFont fitted(const QFont& font, const QString& text, int width);

 private:
  void paintBackground(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const;
  void paintButton(QPainter* painter, const QRect& area, const QString& text) const;
  void paintLink(QPainter* painter, const QRect& area, const QString& text,
                 const QFont& font) const;
  const QPixmap& flagPicture(const QString& flag, const QFont& font, qreal pixelRatio) const;

  bool dark_ = false;
  int hoveredRow_ = -1;
  mutable QHash<QString, QPixmap> flags_;
};

}  // namespace kiv::ui
