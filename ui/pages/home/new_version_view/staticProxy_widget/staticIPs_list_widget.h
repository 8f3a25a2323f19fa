#pragma once

#include <QWidget>

#include <memory>

#include "model/staticIP_model.h"
#include "pages/home/viewmodel/static_ip_list_cells.h"
#include "utils/list_table_model.h"
#include "widget/row_table.h"

namespace kiv::ui {

class AccountPart;
class PortMenuPart;
class ProviderPagesPart;
class RootPageChrome;
class StaticIpsPart;
class Clock;
class SortListHeader;
class StaticIPsBottomWidget;
class StaticIPsIdentityGate;

using StaticIpTableModel = ListTableModel<StaticIPModel, StaticIpColumn>;

// The list area of the static-IP pane: the column titles, one row per
// static IP of the static-IP part's staticIpList, and the bottom bar; over all
// of it the identity gate while the provider has not confirmed the
// customer's identity. Rows show only while a user is signed in and the
// identity is confirmed. A right-button press on a row opens its port menu,
// whose ports bind the static IP.
class StaticIPsListWidget : public QWidget {
  Q_OBJECT
 public:
  StaticIPsListWidget(const RootPageChrome& chrome, AccountPart& account, StaticIpsPart& staticIps,
                      PortMenuPart& portMenu, ProviderPagesPart& pages, const Clock& clock,
                      QWidget* parent = nullptr);
  ~StaticIPsListWidget() override;

  SortListHeader* header() const { return header_; }
  RowTable* table() const { return table_; }
  StaticIpTableModel* model() const { return model_.get(); }
  StaticIPsBottomWidget* bottomBar() const { return bottomBar_; }
  StaticIPsIdentityGate* gate() const { return gate_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildTable();
  void bindRows();
  void applyColumnWidths();
  void pressedRow(int row, QMouseEvent* event);

  const RootPageChrome& chrome_;
  AccountPart& account_;
  StaticIpsPart& staticIps_;
  PortMenuPart& portMenu_;
  const Clock& clock_;
  SortListHeader* header_ = nullptr;
  RowTable* table_ = nullptr;
  std::unique_ptr<StaticIpTableModel> model_;
  StaticIPsBottomWidget* bottomBar_ = nullptr;
  StaticIPsIdentityGate* gate_ = nullptr;
};

}  // namespace kiv::ui
