/*
 * Shows the user's favourites as a table under a sort header and turns presses on it into calls on
 * the controller parts. The constructor makes the header, then the model and table, then the
 * bindings, and that order matters because each step connects to what the one before made. Cell
 * contents come from favoriteListCell through the model, with the bound port looked up in
 * favorites_ at that moment. Header and table share one list of widths, refitted when the titles
 * or the viewport change.
 */
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_favoriteList_view.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include "pages/home/controller/account_part.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/port_menu_part.h"
#include "pages/home/new_version_view/ispProxy_widget/favoriteList_cell.h"
#include "pages/home/new_version_view/ispProxy_widget/list_columns.h"
#include "pages/home/new_version_view/ispProxy_widget/sort_list_header.h"
#include "widget/bindings.h"
#include "widget/list_row_cell.h"

namespace kiv::ui {
namespace {

// "Extract Time" and "BindPort" sort as "Online" does: the favourites carry
// no order of their own for them.
QList<SortListHeader::Column> favoriteListTitles() {
  // Titles meet their widths by position, so this order has to stay in step with
  // kFavoriteColumnShares. The star and the remark carry 0 in place of a sort code.
  return {{nullptr, 0},
          {"ProxyIP", kSortIp},
          {"Ping", kSortPing},
          {"Country", kSortCountry},
          {"State", kSortState},
          {"City", kSortCity},
          {"ISP", kSortIsp},
          {"Extract Time", kSortFavoriteStatus},
          {"BindPort", kSortFavoriteStatus},
          {"Online", kSortFavoriteStatus},
          {"Remark", 0}};
}

// The shares, the star's fixed width, a whole bound port and, where the
// list has the room, a whole bind time.
QList<ListColumnWidth> favoriteListWidths() {
  QList<ListColumnWidth> widths;
  for (const int share : kFavoriteColumnShares) widths.append(ListColumnWidth{.share = share});
  // listColumnWidths looks at fixed only in a column whose share is 0, so this width counts there
  // only while the star's entry in kFavoriteColumnShares is 0.
  widths.front().fixed = kFavoriteStarColumnWidth;
  // A sample text to measure, not a value to show: in a narrower list the time is cut, while the
  // port below keeps its whole width.
  widths[int(FavoriteColumn::ExtractTime)].roomFor = "12-31 23:59:59";
  widths[int(FavoriteColumn::BindPort)].whole = kWidestPort;
  return widths;
}

}  // namespace

IspProxyFavoriteListView::IspProxyFavoriteListView(const RootPageChrome& chrome,
                                                   AccountPart& account, FavoritesPart& favorites,
                                                   PortBindings& portBindings,
                                                   PortMenuPart& portMenu, QWidget* parent)
    : QWidget(parent),
      chrome_(chrome),
      account_(account),
      favorites_(favorites),
      portBindings_(portBindings),
      portMenu_(portMenu) {
  setObjectName(QStringLiteral("IspProxyFavoriteListView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  header_ = new SortFavoriteListWidget(favoriteListTitles(), chrome_.isDark(), this);
  connect(header_, &SortListHeader::sortPressed, this,
          [this](int code) { favorites_.sortFavoriteList(code); });
  layout->addWidget(header_);

  // buildTable connects to header_, so the header must exist by now; bindRows in turn uses table_
  // and model_.
  buildTable();
  layout->addWidget(table_, 1);
  bindRows();
}

// table_ is a child widget, deleted by the QWidget base only after the members, model_ among them,
// are gone. Without this body the table would outlive the model it shows.
IspProxyFavoriteListView::~IspProxyFavoriteListView() {
  // The view lets go of the model before the model goes.
  table_->setModel(nullptr);
}

void IspProxyFavoriteListView::buildTable() {
  model_ = std::make_unique<FavoriteListTableModel>(
      favorites_.favoriteList(),
      [this](const FavoriteListModel& favorite, FavoriteColumn column, int role) {
        // The port is looked up for the text of the BindPort column alone; other columns and roles
        // pass an empty string and skip the lookup.
        const bool port = column == FavoriteColumn::BindPort && role == Qt::DisplayRole;
        return favoriteListCell(favorite, column, role,
                                port ? favorites_.favoriteBindPort(favorite) : QString());
      },
      [](FavoriteColumn, int) { return QVariant(); });
  table_ = new RowTable(new FavoriteListCell(), this);
  table_->setObjectName(QStringLiteral("FavoriteListView"));
  // New titles can need different room, so the columns are fitted again, just as when the viewport
  // changes size.
  connect(header_, &SortListHeader::titlesChanged, this, [this] { applyColumnWidths(); });
  connect(table_, &RowTable::viewportResized, this, [this] { applyColumnWidths(); });
  connect(table_, &RowTable::rowPressed, this, &IspProxyFavoriteListView::pressedRow);
}

void IspProxyFavoriteListView::bindRows() {
  // Signed out, the list shows no rows whatever favoriteList holds.
  bindCall(
      this, [this] { table_->showRows(account_.isLogin().value() ? model_.get() : nullptr); },
      account_.isLogin());
  bindCall(
      this, [this] { table_->setDark(chrome_.isDark().value()); }, chrome_.isDark());
  // The port column follows every binding and release at once.
  connect(&portBindings_.portForwardList(), &ObservableListBase::revisionChanged, table_,
          &RowTable::redraw);
}

// The header does the fitting, but with the table's row width and font, since the measured texts
// are drawn in the rows. Both then get the same list, which keeps titles over their cells.
void IspProxyFavoriteListView::applyColumnWidths() {
  const QList<int> widths =
      header_->fitColumnWidths(favoriteListWidths(), table_->rowsWidth(), table_->fontMetrics());
  header_->setColumnWidths(widths);
  table_->setColumnWidths(widths);
}

void IspProxyFavoriteListView::pressedRow(int row, QMouseEvent* event) {
  // at() needs a valid index, so a press on a row past the end of the list is dropped.
  if (row >= favorites_.favoriteList().size()) return;
  // Taken as a copy: the calls below can change favoriteList, and a reference into it might not
  // survive that.
  const FavoriteListModel favorite = favorites_.favoriteList().at(row);
  // The port-menu part opens the menu for the right button alone.
  portMenu_.showIpMenu(event->globalPosition().toPoint(), event->buttons(), PortMenuPart::kRowMenu,
                       {.favorite = favorite});
  // From here on only the left button counts; the menu call above has already had its turn with
  // whatever buttons were down.
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  const QModelIndex index = table_->indexAt(at);
  const QRect cell = table_->visualRect(index);
  // The column alone is not enough: the press must also fall inside the icon's rectangle, so a
  // click elsewhere in the star or remark cell does nothing here.
  const auto column = FavoriteColumn(index.column());
  if (column == FavoriteColumn::Star && FavoriteListCell::starRect(cell).contains(at)) {
    favorites_.NewCancelFavorite(favorite.ip, favorite.sn);
  } else if (column == FavoriteColumn::Remark &&
             FavoriteListCell::editIconRect(cell).contains(at)) {
    favorites_.openRemark(favorite);
  }
}

}  // namespace kiv::ui
