/*
 * Shows the entries of todayList as a sortable table and turns clicks in its rows into calls on
 * the today and favourites parts. Cell data runs from todayList through a table model and then
 * through TodayRowsFilter, which can hide entries that are not online, so a table row is not a
 * list index and has to go through entryAt. Header and table share one set of column widths,
 * fitted again when the titles, the viewport or the tags change. Sorting is done by the today
 * part, which gets the pressed column's code.
 */
#include "pages/home/new_version_view/ispProxy_widget/ispProxyTodayList_widget.h"

#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/today_list_part.h"
#include "pages/home/new_version_view/ispProxy_widget/list_columns.h"
#include "pages/home/new_version_view/ispProxy_widget/sort_list_header.h"
#include "pages/home/new_version_view/ispProxy_widget/todayList_cell.h"
#include "pages/home/viewmodel/list_sort_view_models.h"
#include "widget/bindings.h"
#include "widget/list_row_cell.h"
#include "widget/row_table.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

constexpr int kStarColumnWidth = 30;
// No taller than a line of its title, which it follows.
constexpr int kHelpIconSize = 13;

// The titles over the columns of TodayColumn, in its order; blanks over the
// star and the tags.
QList<SortListHeader::Column> todayListTitles() {
  // The position of each title is its TodayColumn value, and todayListWidths follows the same
  // fifteen positions, so a column added or moved here has to be added or moved there and in the
  // enum too. Code 0 stands where a column has no sort code.
  return {{nullptr, 0},
          {"ProxyIP", kSortIp},
          {nullptr, 0},
          {"Ping", kSortPing},
          {"Country", kSortCountry},
          {"State", kSortState},
          {"City", kSortCity},
          {"ZIP", kSortZip},
          {"ISP", kSortIsp},
          {"Extract Time", kSortExtractTime},
          {"Port", 0},
          {"Usable", kSortUsable},
          {"Online", kSortTodayStatus},
          {"Status", 0},
          {"Return IP", 0}};
}

// The columns' shares of the row, the star's and the tags' fixed widths,
// and what the cells need whatever their titles: a whole bound port, the
// "Check" button and the "Apply" link; and, where the list has the room, a
// whole address and bind time.
QList<ListColumnWidth> todayListWidths(int tagWidth, const QFontMetrics& cells) {
  // The shares add up to 17, apart from the two fixed columns, so ISP with 2 weighs twice as much
  // as Ping with 1. The least widths are measured from the translated texts in the current font,
  // which is why the list is built anew for each fitting instead of being a constant.
  return {{.fixed = kStarColumnWidth},
          {.share = 2, .roomFor = "255.255.255.255"},
          {.fixed = tagWidth},
          {.share = 1},
          {.share = 1},
          {.share = 1},
          {.share = 1},
          {.share = 1},
          {.share = 2},
          {.share = 2, .roomFor = "12-31 23:59:59"},
          {.share = 1, .whole = kWidestPort},
          {.share = 1},
          {.share = 1},
          {.share = 1, .least = ListRowCell::cellWidthForButton(trKey("Check"), cells)},
          {.share = 2, .least = ListRowCell::cellWidthForLink(trKey("Apply"), cells)}};
}

}  // namespace

// Invalidating makes the filter judge its rows again, so a call that changes nothing returns
// before that work.
void TodayRowsFilter::setShowOffline(bool show) {
  if (show == showOffline_) return;
  showOffline_ = show;
  invalidateRowsFilter();
}

// With offline entries shown, every row passes without a look at the list. Otherwise the bounds
// check comes first, so a row past the end of the list is hidden instead of read.
bool TodayRowsFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  return showOffline_ || (sourceRow < list_.size() && isOnlineEntry(list_.at(sourceRow)));
}

IspProxyTodayListWidget::IspProxyTodayListWidget(const RootPageChrome& chrome, AccountPart& account,
                                                 TodayListPart& today, FavoritesPart& favorites,
                                                 QWidget* parent)
    : QWidget(parent), chrome_(chrome), account_(account), today_(today), favorites_(favorites) {
  setObjectName(QStringLiteral("IspProxyTodayListWidget"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // The header has to exist before buildTable, which connects to it, and the table and filter
  // before bindRows, whose calls use them.
  header_ = new SortTodayListWidget(todayListTitles(), chrome_.isDark(), this);
  connect(header_, &SortListHeader::sortPressed, this,
          [this](int code) { today_.sortTodayList(code); });
  // The question mark stands after the "Return IP" title, which keeps its room.
  helpButton_ = new QToolButton();
  helpButton_->setObjectName(QStringLiteral("ReturnIpHelpButton"));
  helpButton_->setCursor(Qt::PointingHandCursor);
  helpButton_->setIconSize({kHelpIconSize, kHelpIconSize});
  helpButton_->setFixedSize(kHelpIconSize, kHelpIconSize);
  helpButton_->setAutoRaise(true);
  connect(helpButton_, &QToolButton::clicked, this, [this] { today_.showReturnIpHelp(); });
  // Finding the title by the enum's number works only while todayListTitles keeps the order of
  // TodayColumn.
  header_->titleAt(int(TodayColumn::ReturnIp))->setTrailer(helpButton_);
  layout->addWidget(header_);

  buildTable();
  layout->addWidget(table_, 1);
  bindRows();
}

// The table is a child widget, so it is deleted by the QWidget base after the members are gone. Of
// these, rows_ is declared last and goes first, so the filter never outlives its source model.
IspProxyTodayListWidget::~IspProxyTodayListWidget() {
  // The view lets go of the models before they go.
  table_->setModel(nullptr);
}

// Maps a row of the filter back to its place in todayList. If source row 1 is hidden and rows 0, 2
// and 3 are shown, table row 1 gives entry 2. The row must be one the filter currently has, and
// the reference is good only until the list changes.
const TodayListModel& IspProxyTodayListWidget::entryAt(int row) const {
  return today_.todayList().at(rows_->mapToSource(rows_->index(row, 0)).row());
}

void IspProxyTodayListWidget::buildTable() {
  model_ = std::make_unique<TodayListTableModel>(
      today_.todayList(),
      [this](const TodayListModel& entry, TodayColumn column, int role) {
        // The favourites are asked only for the star's cell; the other columns pass false without
        // a lookup.
        return todayListCell(entry, column, role,
                             column == TodayColumn::Star && favorites_.isFavoriteIp(entry.ip));
      },
      [](TodayColumn, int) { return QVariant(); });
  // The filter reads the list itself, not the model's cells, so it must be given the same list as
  // the model for the row numbers to agree.
  rows_ = std::make_unique<TodayRowsFilter>(today_.todayList());
  rows_->setSourceModel(model_.get());
  table_ = new RowTable(new TodayListCell(), this);
  connect(header_, &SortListHeader::titlesChanged, this, [this] { applyColumnWidths(); });
  table_->setObjectName(QStringLiteral("TodayListView"));
  connect(table_, &RowTable::viewportResized, this, [this] { applyColumnWidths(); });
  connect(table_, &RowTable::controlClicked, this, &IspProxyTodayListWidget::clickedControl);
  connect(table_, &RowTable::rowPressed, this, [this](int row, QMouseEvent* event) {
    today_.pressTodayRow(event->globalPosition().toPoint(), event->buttons(), entryAt(row));
  });
}

void IspProxyTodayListWidget::bindRows() {
  bindCall(
      this,
      [this] {
        // Signed out, the list shows no rows whatever todayList holds.
        table_->showRows(account_.isLogin().value() ? rows_.get() : nullptr);
      },
      account_.isLogin());
  bindCall(
      this, [this] { rows_->setShowOffline(today_.showOfflineIp().value()); },
      today_.showOfflineIp());
  bindCall(
      this,
      [this] {
        // Both the cell and the help icon depend on the theme, so they are updated before the
        // redraw.
        table_->cell()->setDark(chrome_.isDark().value());
        helpButton_->setIcon(themeIcon(QStringLiteral("help-circle"), chrome_.isDark().value()));
        table_->redraw();
      },
      chrome_.isDark());
  // The stars follow the favourites.
  connect(&favorites_.favoriteList(), &ObservableListBase::revisionChanged, table_,
          &RowTable::redraw);
  bindCall(
      this, [this] { applyColumnWidths(); }, today_.todayHasBothTags(), today_.todayHasTrafficTag(),
      today_.todayHasApiTag());
}

// The tags' column is as wide as the tags now in the list need, so its width is taken from the
// three flags each time. Header and table get the same widths, which keeps the titles over their
// cells.
void IspProxyTodayListWidget::applyColumnWidths() {
  const int tags = TodayListCell::tagColumnWidth(today_.todayHasBothTags().value(),
                                                 today_.todayHasTrafficTag().value(),
                                                 today_.todayHasApiTag().value());
  const QList<int> widths = header_->fitColumnWidths(todayListWidths(tags, table_->fontMetrics()),
                                                     table_->rowsWidth(), table_->fontMetrics());
  header_->setColumnWidths(widths);
  table_->setColumnWidths(widths);
}

void IspProxyTodayListWidget::clickedControl(int row, int column) {
  // A copy, so the entry stays whole even if the call below changes the list.
  const TodayListModel entry = entryAt(row);
  switch (TodayColumn(column)) {
    case TodayColumn::Star:
      favorites_.toggleTodayFavorite(entry);
      break;
    case TodayColumn::Status:
      today_.checkTodayEntry(entry);
      break;
    case TodayColumn::ReturnIp:
      today_.returnIp(entry, TodayListPart::ReturnIpFrom::TodayList);
      break;
    default:
      break;
  }
}

}  // namespace kiv::ui
