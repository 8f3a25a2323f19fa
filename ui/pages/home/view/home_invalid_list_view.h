#pragma once

#include "model/todayList_model.h"
#include "pages/home/view/titled_overlay.h"
#include "pages/home/viewmodel/port_forward_cells.h"
#include "utils/list_table_model.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace kiv::ui {

class DialogsPart;
class PortBindings;
class RootPageChrome;
class TodayListPart;
class OverlayListTable;
class RowTable;

using InvalidLineTableModel = ListTableModel<TodayListModel, InvalidColumn>;

// The invalid-line list: an overlay of the root page, shown while the
// chrome has it open, listing the bound lines that went offline. A row
// asks for its IP to be refunded ("Reture IP") or frees its port; "Free All"
// frees every port. The bound-port count is taken each time it opens.
class HomeInvalidListView : public TitledOverlay {
  Q_OBJECT
 public:
  static constexpr QSize kPanelSize{600, 430};

  HomeInvalidListView(const RootPageChrome& chrome, DialogsPart& dialogs,
                      PortBindings& portBindings, TodayListPart& today, QWidget* parent = nullptr);

  RowTable* table() const;
  QLabel* boundCount() const { return boundCount_; }
  QLabel* invalidCount() const { return invalidCount_; }
  QPushButton* freeAllButton() const { return freeAllButton_; }
  // The empty state ("No data yet") or the rows.
  QStackedWidget* body() const { return body_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QLayout* countsRow();
  QWidget* emptyState();
  QWidget* rows();
  void clickedControl(int row, int column);
  void showCounts();
  void retranslate();

  const RootPageChrome& chrome_;
  PortBindings& portBindings_;
  TodayListPart& today_;
  QLabel* boundTitle_ = nullptr;
  QLabel* boundCount_ = nullptr;
  QLabel* invalidTitle_ = nullptr;
  QLabel* invalidCount_ = nullptr;
  QPushButton* freeAllButton_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QLabel* emptyPicture_ = nullptr;
  QLabel* emptyText_ = nullptr;
  OverlayListTable* list_ = nullptr;
  QLabel* footer_ = nullptr;
  int boundPorts_ = 0;
};

// The name by which the invalid-line list is also known.
using HomeInvalidlistView = HomeInvalidListView;

}  // namespace kiv::ui
