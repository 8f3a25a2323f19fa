#pragma once

#include <QSortFilterProxyModel>
#include <QWidget>

#include <memory>

#include "model/todayList_model.h"
#include "pages/home/viewmodel/today_list_cells.h"
#include "utils/list_table_model.h"

class QToolButton;

namespace kiv::ui {

class AccountPart;
class FavoritesPart;
class RootPageChrome;
class TodayListPart;
class RowTable;
class SortListHeader;

using TodayListTableModel = ListTableModel<TodayListModel, TodayColumn>;
// The today list's sort header: the header every list shares, with the
// today list's titles.
using SortTodayListWidget = SortListHeader;

// The rows the today list shows: every entry, or only the online ones while
// "Show Offline IP" is off.
class TodayRowsFilter : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  TodayRowsFilter(const ObservableList<TodayListModel>& list, QObject* parent = nullptr)
      : QSortFilterProxyModel(parent), list_(list) {}
  void setShowOffline(bool show);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  const ObservableList<TodayListModel>& list_;
  bool showOffline_ = true;
};

// The today list of the rotating-IP pane: its sort header over one row per
// entry of the today part's todayList (while signed in). A row's star adds
// or removes the favourite, "Check" tests its port, "Apply" asks for the IP
// to be refunded; a right press opens its port menu.
class IspProxyTodayListWidget : public QWidget {
  Q_OBJECT
 public:
  IspProxyTodayListWidget(const RootPageChrome& chrome, AccountPart& account, TodayListPart& today,
                          FavoritesPart& favorites, QWidget* parent = nullptr);
  ~IspProxyTodayListWidget() override;

  RowTable* table() const { return table_; }
  SortListHeader* header() const { return header_; }
  // The entry shown in a row of the table.
  const TodayListModel& entryAt(int row) const;

 private:
  void buildTable();
  void bindRows();
  void applyColumnWidths();
  void clickedControl(int row, int column);

  const RootPageChrome& chrome_;
  AccountPart& account_;
  TodayListPart& today_;
  FavoritesPart& favorites_;
  SortListHeader* header_ = nullptr;
  QToolButton* helpButton_ = nullptr;
  RowTable* table_ = nullptr;
  std::unique_ptr<TodayListTableModel> model_;
  std::unique_ptr<TodayRowsFilter> rows_;
};

}  // namespace kiv::ui
