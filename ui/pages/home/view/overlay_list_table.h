#pragma once

#include <QList>
#include <QProperty>
#include <QWidget>

#include <memory>

#include "pages/home/new_version_view/ispProxy_widget/list_columns.h"
#include "pages/home/new_version_view/ispProxy_widget/sort_list_header.h"

class QAbstractItemModel;

namespace kiv::ui {

class RowTable;

// The list of an overlay: a header of titles over the rows, both at column
// widths that fit the rows' width and the titles' texts, drawn in the theme.
// It owns the rows' model.
class OverlayListTable : public QWidget {
  Q_OBJECT
 public:
  OverlayListTable(QList<SortListHeader::Column> titles, QList<ListColumnWidth> widths,
                   std::unique_ptr<QAbstractItemModel> model, const QProperty<bool>& isDark,
                   QWidget* parent = nullptr);
  ~OverlayListTable() override;

  RowTable* rows() const { return rows_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applyColumnWidths();

  QList<ListColumnWidth> widths_;
  std::unique_ptr<QAbstractItemModel> model_;
  SortListHeader* header_ = nullptr;
  RowTable* rows_ = nullptr;
};

}  // namespace kiv::ui
