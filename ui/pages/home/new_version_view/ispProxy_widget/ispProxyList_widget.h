#pragma once

#include <QWidget>

#include <memory>

#include "model/line_model.h"
#include "pages/home/viewmodel/line_list_cells.h"
#include "utils/list_table_model.h"
#include "widget/row_table.h"

namespace kiv::ui {

class AccountPart;
class LineListPart;
class PortMenuPart;
class RootPageChrome;
class ListRowCell;
class SortListHeader;

using LineListTableModel = ListTableModel<LineModel, LineColumn>;
// One row of the line list and its sort header: the rows and header that
// every list shares, with the line list's columns.
using ProxyListCell = ListRowCell;
using SortProxyListWidget = SortListHeader;

// The line list of the rotating-IP pane: the sort header over the rows of
// the controller's lineList, one row per line while a user is signed in and
// none while signed out. A right-button press on a row opens its port menu;
// pulling the list down at its top reloads it. Rows are drawn only as they
// scroll into view.
class IspProxyListWidget : public QWidget {
  Q_OBJECT
 public:
  IspProxyListWidget(const RootPageChrome& chrome, AccountPart& account, LineListPart& lines,
                     PortMenuPart& portMenu, QWidget* parent = nullptr);
  ~IspProxyListWidget() override;

  RowTable* table() const { return table_; }
  SortListHeader* header() const { return header_; }
  LineListTableModel* model() const { return model_.get(); }

 private:
  void buildTable();
  void bindRows();
  void applyColumnWidths();
  // The pull-to-refresh: the line list again, for the line filter.
  void refresh();
  // A right press on a row opens its port menu; the controller ignores
  // every other press.
  void pressedRow(int row, QMouseEvent* event);

  const RootPageChrome& chrome_;
  AccountPart& account_;
  LineListPart& lines_;
  PortMenuPart& portMenu_;
  SortListHeader* header_ = nullptr;
  RowTable* table_ = nullptr;
  std::unique_ptr<LineListTableModel> model_;
};

}  // namespace kiv::ui
