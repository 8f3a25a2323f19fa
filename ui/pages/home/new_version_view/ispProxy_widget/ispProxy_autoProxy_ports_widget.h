#pragma once

#include <QWidget>

#include <memory>

#include "pages/home/model/port_forward_model.h"
#include "pages/home/viewmodel/port_list_cells.h"
#include "utils/list_table_model.h"
#include "widget/row_table.h"

namespace kiv::ui {

class HomePageController;
class SortListHeader;

using PortListTableModel = ListTableModel<PortForwardModel, AutoPortColumn>;

// The port rows under the auto-proxy form: every port of the range with the
// line bound to it, as the controller's portForwardList holds them, so each
// cycle of the loop shows its new lines here at once. No rows while signed
// out; the rows only show.
class IspproxyAutoproxyPortsWidget : public QWidget {
  Q_OBJECT
 public:
  explicit IspproxyAutoproxyPortsWidget(HomePageController* controller, QWidget* parent = nullptr);
  ~IspproxyAutoproxyPortsWidget() override;

  RowTable* table() const { return table_; }

 private:
  void applyColumnWidths();

  HomePageController* controller_;
  SortListHeader* header_ = nullptr;
  RowTable* table_ = nullptr;
  std::unique_ptr<PortListTableModel> model_;
};

}  // namespace kiv::ui
