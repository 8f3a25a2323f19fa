/*
 * Stacks a title header over a table of rows and keeps their columns aligned. One width
 * calculation serves both parts and runs again when the titles change or the rows' viewport is
 * resized. The caller hands over the model, which must stay alive for as long as the rows use it.
 */
#include "pages/home/view/overlay_list_table.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QVBoxLayout>

#include <utility>

#include "widget/bindings.h"
#include "widget/list_row_cell.h"
#include "widget/row_table.h"

namespace kiv::ui {

OverlayListTable::OverlayListTable(QList<SortListHeader::Column> titles,
                                   QList<ListColumnWidth> widths,
                                   std::unique_ptr<QAbstractItemModel> model,
                                   const QProperty<bool>& isDark, QWidget* parent)
    : QWidget(parent), widths_(std::move(widths)), model_(std::move(model)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new SortListHeader(std::move(titles), isDark, this);
  column->addWidget(header_);
  rows_ = new RowTable(new ListRowCell(), this);
  connect(header_, &SortListHeader::titlesChanged, this, [this] { applyColumnWidths(); });
  // Passes a plain pointer; model_ remains the owner.
  rows_->setModel(model_.get());
  connect(rows_, &RowTable::viewportResized, this, [this] { applyColumnWidths(); });
  column->addWidget(rows_, 1);
  bindCall(
      rows_, [this, &isDark] { rows_->setDark(isDark.value()); }, isDark);
}

// The rows outlive the model otherwise.
OverlayListTable::~OverlayListTable() { rows_->setModel(nullptr); }

// The header computes the widths from the rows' usable width and font, and both parts then get the
// same list. Setting it on only one of them would shift the titles away from their columns.
void OverlayListTable::applyColumnWidths() {
  const QList<int> widths =
      header_->fitColumnWidths(widths_, rows_->rowsWidth(), rows_->fontMetrics());
  header_->setColumnWidths(widths);
  rows_->setColumnWidths(widths);
}

// The cells draw their texts in the language of the moment.
void OverlayListTable::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) rows_->redraw();
  QWidget::changeEvent(event);
}

}  // namespace kiv::ui
