#pragma once

#include <memory>

#include "pages/home/model/todayList_model.h"
#include "pages/home/view/dimmed_overlay.h"
#include "pages/home/viewmodel/port_forward_cells.h"
#include "utils/list_table_model.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace kiv::ui {

class HomePageController;
class OverlayTitleBar;
class RowTable;
class SortListHeader;

using InvalidLineTableModel = ListTableModel<TodayListModel, InvalidColumn>;

// The invalid-line list: an overlay of the root page shown while
// showInvalidList is true, listing the bound lines that went offline. A row
// asks for its IP to be refunded ("Reture IP") or frees its port; "Free All"
// frees every port. The bound-port count is taken each time it opens.
class HomeInvalidListView : public DimmedOverlay {
  Q_OBJECT
 public:
  static constexpr QSize kPanelSize{600, 430};

  HomeInvalidListView(HomePageController& controller, QWidget* parent = nullptr);
  ~HomeInvalidListView() override;

  RowTable* table() const { return table_; }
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
  void applyColumnWidths();
  void clickedControl(int row, int column);
  void showCounts();
  void retranslate();

  HomePageController& controller_;
  OverlayTitleBar* titleBar_ = nullptr;
  QLabel* boundTitle_ = nullptr;
  QLabel* boundCount_ = nullptr;
  QLabel* invalidTitle_ = nullptr;
  QLabel* invalidCount_ = nullptr;
  QPushButton* freeAllButton_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QLabel* emptyPicture_ = nullptr;
  QLabel* emptyText_ = nullptr;
  SortListHeader* header_ = nullptr;
  RowTable* table_ = nullptr;
  std::unique_ptr<InvalidLineTableModel> model_;
  QLabel* footer_ = nullptr;
  int boundPorts_ = 0;
};

}  // namespace kiv::ui
