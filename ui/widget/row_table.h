#pragma once

#include <QPersistentModelIndex>
#include <QTableView>

namespace kiv::ui {

class ListRowCell;

// The rows of a list screen: no grid, no headers, rows of one height drawn
// by a ListRowCell, the whole row shaded under the pointer, scrolled by the
// pixel. A cell's button, link or star acts as a button does: pressed with
// the left button and released over it, it reports that cell. Any press on
// a row reports the row with the event, for the port menu. A press that no
// control takes goes on to the widgets under the list, so a tap on a row or
// below the rows is the page's background tap.
class RowTable : public QTableView {
  Q_OBJECT
 public:
  RowTable(ListRowCell* cell, QWidget* parent = nullptr);

  ListRowCell* cell() const { return cell_; }
  // Widths from the left edge, one per column of the model; kept for the
  // next model shown.
  void setColumnWidths(const QList<int>& widths);
  // Shows the rows of `rows`, or none for nullptr, in the kept widths.
  void showRows(QAbstractItemModel* rows);
  // Rows that only show leave the row under the pointer unshaded.
  void setHoverShaded(bool shaded);
  // The width the rows' columns share: the viewport's, less the room of a
  // scroll bar that takes room of its own even while it is hidden, so the
  // columns keep their widths when enough rows arrive to need it.
  int rowsWidth() const;
  // Draws the rows again, e.g. in the other theme.
  void redraw();
  // Draws the rows in the dark theme or the light one.
  void setDark(bool dark);

 signals:
  void controlClicked(int row, int column);
  void rowPressed(int row, QMouseEvent* event);
  // The rows' width changed: the columns are laid out again.
  void viewportResized();

 protected:
  bool viewportEvent(QEvent* event) override;

 private:
  void hoverRowAt(const QPoint& position);
  // Whether `position` lies on the control of the cell at `index`.
  bool onControl(const QModelIndex& index, const QPoint& position) const;
  bool press(QMouseEvent* event);
  bool release(QMouseEvent* event);

  ListRowCell* cell_;
  // The control under the left button's press, until it is released.
  QPersistentModelIndex pressedControl_;
  QList<int> widths_;
  bool hoverShaded_ = true;
};

}  // namespace kiv::ui
