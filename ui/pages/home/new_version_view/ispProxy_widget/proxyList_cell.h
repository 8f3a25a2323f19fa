#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace kiv::ui {

// Draws one row of the line list: the shade of the row's parity (odd and
// even rows differ in both themes), the hover shade under the pointer, and
// every cell on one line, cut with an ellipsis, in the text colour or the
// cell's own (Qt::ForegroundRole); the country cell shows its flag, a gap,
// then the country text.
class ProxyListCell : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 44;
  // Cell texts start this far in from their column's edge, as the titles do.
  static constexpr int kCellInset = 10;

  using QStyledItemDelegate::QStyledItemDelegate;

  // The theme variant the rows are drawn in.
  void setDark(bool dark) { dark_ = dark; }
  // The row under the pointer, or -1.
  void setHoveredRow(int row) { hoveredRow_ = row; }
  int hoveredRow() const { return hoveredRow_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  bool isDark() const { return dark_; }
  // The shade of the row under its cells: the hover shade under the
  // pointer, else the shade of its parity.
  virtual QColor rowColor(const QModelIndex& index) const;

 private:
  // A flag drawn once for the font and kept: colour emoji are large
  // bitmaps that take milliseconds to scale at every paint.
  const QPixmap& flagPicture(const QString& flag, const QFont& font, qreal pixelRatio) const;

  bool dark_ = false;
  int hoveredRow_ = -1;
  mutable QHash<QString, QPixmap> flags_;
};

}  // namespace kiv::ui
