#pragma once

#include <QWidget>

#include <memory>

#include "model/favoriteList_model.h"
#include "pages/home/viewmodel/favorite_list_cells.h"
#include "utils/list_table_model.h"
#include "widget/row_table.h"

namespace kiv::ui {

class AccountPart;
class FavoritesPart;
class PortBindings;
class PortMenuPart;
class RootPageChrome;
class SortListHeader;

using FavoriteListTableModel = ListTableModel<FavoriteListModel, FavoriteColumn>;
// The favourites' sort header: the header every list shares, with the
// favourites' titles.
using SortFavoriteListWidget = SortListHeader;

// The favourites tab's list: the sort header over one row per favourite of
// the favourites part's favoriteList while a user is signed in (none while
// signed out), with the local port each favourite is bound to. A press on a
// row's star removes that favourite, one on its edit icon opens the remark
// dialog, and a right-button press opens its port menu.
class IspProxyFavoriteListView : public QWidget {
  Q_OBJECT
 public:
  IspProxyFavoriteListView(const RootPageChrome& chrome, AccountPart& account,
                           FavoritesPart& favorites, PortBindings& portBindings,
                           PortMenuPart& portMenu, QWidget* parent = nullptr);
  ~IspProxyFavoriteListView() override;

  RowTable* table() const { return table_; }
  SortListHeader* header() const { return header_; }
  FavoriteListTableModel* model() const { return model_.get(); }

 private:
  void buildTable();
  void bindRows();
  void applyColumnWidths();
  void pressedRow(int row, QMouseEvent* event);

  const RootPageChrome& chrome_;
  AccountPart& account_;
  FavoritesPart& favorites_;
  PortBindings& portBindings_;
  PortMenuPart& portMenu_;
  SortListHeader* header_ = nullptr;
  RowTable* table_ = nullptr;
  std::unique_ptr<FavoriteListTableModel> model_;
};

}  // namespace kiv::ui
