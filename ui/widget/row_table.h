#pragma once

#include <QTableView>

namespace kiv::ui {

class ListRowCell;

// The rows of a list screen: no grid, no headers, rows of one height drawn
// by a ListRowCell, the whole row shaded under the pointer, scrolled by the
// pixel. A left click on a cell's button, link or star reports that cell; any
// press on a row reports the row with the event, for the port menu.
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

  ListRowCell* cell_;
  QList<int> widths_;
  bool hoverShaded_ = true;
};

}  // namespace kiv::ui
