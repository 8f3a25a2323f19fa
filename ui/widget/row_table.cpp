/*
 * Sets up a table view as a plain list and handles the mouse itself instead of leaving presses to
 * QTableView. viewportEvent() sends presses and releases to press() and release(), which pair them
 * through pressedControl_ to make a click on a control. Pointer moves and scrolling both end in
 * hoverRowAt(), which hands the shaded row to the cell delegate. Column widths are stored here,
 * because they must outlast the model they were set for.
 */
#include "widget/row_table.h"

#include <QCursor>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include "widget/list_row_cell.h"

namespace kiv::ui {
namespace {

// One wheel notch moves the rows a little over one row.
constexpr int kWheelStep = 48;

}  // namespace

RowTable::RowTable(ListRowCell* cell, QWidget* parent) : QTableView(parent), cell_(cell) {
  // A view does not own its delegate, so the table becomes its parent to delete it.
  cell_->setParent(this);
  setFrameShape(QFrame::NoFrame);
  setShowGrid(false);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalScrollBar()->setSingleStep(kWheelStep);
  viewport()->setMouseTracking(true);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(ListRowCell::kRowHeight);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The style's minimum width would otherwise widen narrow columns.
  horizontalHeader()->setMinimumSectionSize(0);
  setItemDelegate(cell_);
  // Rows move under a still pointer while the list scrolls.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { hoverRowAt(viewport()->mapFromGlobal(QCursor::pos())); });
}

void RowTable::setColumnWidths(const QList<int>& widths) {
  widths_ = widths;
  if (model() == nullptr) return;
  for (int column = 0; column < widths.size(); ++column) setColumnWidth(column, widths[column]);
}

void RowTable::showRows(QAbstractItemModel* rows) {
  // Setting the same model again would reset the view for nothing.
  if (model() == rows) return;
  setModel(rows);
  setColumnWidths(widths_);
}

void RowTable::setHoverShaded(bool shaded) {
  // This point lies outside the viewport, so it clears the shaded row.
  hoverRowAt({-1, -1});
  hoverShaded_ = shaded;
  viewport()->setMouseTracking(shaded);
}

int RowTable::rowsWidth() const {
  const QScrollBar* bar = verticalScrollBar();
  // A transient bar lies over the rows and takes none.
  const bool takesRoom = !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar);
  // With a hidden bar 12 wide, a viewport of 400 gives 388; once the bar shows, the viewport
  // itself is 388 and the result stays the same.
  return viewport()->width() - (takesRoom && !bar->isVisible() ? bar->sizeHint().width() : 0);
}

void RowTable::redraw() { viewport()->update(); }

void RowTable::setDark(bool dark) {
  cell_->setDark(dark);
  redraw();
}

bool RowTable::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      return press(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
      return release(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
      hoverRowAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      break;
    case QEvent::Leave:
      hoverRowAt({-1, -1});
      break;
    case QEvent::Resize:
      emit viewportResized();
      break;
    default:
      break;
  }
  return QTableView::viewportEvent(event);
}

bool RowTable::onControl(const QModelIndex& index, const QPoint& position) const {
  return index.isValid() &&
         cell_->controlRect(visualRect(index), index, fontMetrics()).contains(position);
}

// The second press of a double click is a press like the first (but
// reports the row only once).
bool RowTable::press(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const QModelIndex index = indexAt(at);
  if (index.isValid() && event->type() == QEvent::MouseButtonPress)
    emit rowPressed(index.row(), event);
  // Each new press, whatever its button, forgets the control held before it.
  pressedControl_ = QPersistentModelIndex();
  if (event->button() == Qt::LeftButton && onControl(index, at)) {
    // A persistent index follows its row when rows are inserted or removed before the release, and
    // turns invalid if its own row goes, so that release() reports nothing.
    pressedControl_ = index;
    event->accept();
    return true;
  }
  event->ignore();
  return false;
}

bool RowTable::release(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressedControl_.isValid()) {
    event->ignore();
    return false;
  }
  const QModelIndex control = pressedControl_;
  // Cleared before the signal, so a slot that changes the rows finds no press pending.
  pressedControl_ = QPersistentModelIndex();
  if (onControl(control, event->position().toPoint())) {
    emit controlClicked(control.row(), control.column());
  }
  // Taken even when the pointer has left the control, since the list also took the press.
  event->accept();
  return true;
}

void RowTable::hoverRowAt(const QPoint& position) {
  const bool inside = hoverShaded_ && viewport()->rect().contains(position);
  // Below the last row rowAt() gives -1 as well, which shades nothing.
  const int row = inside ? rowAt(position.y()) : -1;
  if (row == cell_->hoveredRow()) return;
  cell_->setHoveredRow(row);
  // The row that loses the shade and the one that gains it both need drawing, so the whole
  // viewport is updated.
  viewport()->update();
}

}  // namespace kiv::ui
