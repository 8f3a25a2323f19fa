#pragma once

#include <QProperty>
#include <QString>

#include "model/port_forward_model.h"
#include "pages/home/view/titled_overlay.h"
#include "pages/home/viewmodel/port_forward_cells.h"
#include "utils/list_table_model.h"

class QPushButton;

namespace kiv::ui {

class DialogsPart;
class PortBindings;
class RootPageChrome;
class OverlayListTable;
class RowTable;

using PortForwardTableModel = ListTableModel<PortForwardModel, PortColumn>;

// The port-forward list: an overlay of the root page, shown while the
// chrome has it open, one row per local port with what is bound to it. A bound row can be freed or
// its address copied; "Free All" and "Copy All" act on every bound row.
class HomePortForwardListView : public TitledOverlay {
  Q_OBJECT
 public:
  static constexpr QSize kPanelSize{796, 406};

  HomePortForwardListView(const RootPageChrome& chrome, DialogsPart& dialogs,
                          PortBindings& portBindings, QProperty<QString>& localAddress,
                          QWidget* parent = nullptr);

  RowTable* table() const;
  QPushButton* freeAllButton() const { return freeAllButton_; }
  QPushButton* copyAllButton() const { return copyAllButton_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QLayout* buttonRow();
  void clickedControl(int row, int column);
  void logRows() const;
  void retranslate();

  const RootPageChrome& chrome_;
  PortBindings& portBindings_;
  QProperty<QString>& localAddress_;
  OverlayListTable* list_ = nullptr;
  QPushButton* freeAllButton_ = nullptr;
  QPushButton* copyAllButton_ = nullptr;
};

}  // namespace kiv::ui
