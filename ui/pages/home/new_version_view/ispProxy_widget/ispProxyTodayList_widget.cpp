#include "pages/home/new_version_view/ispProxy_widget/ispProxyTodayList_widget.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/new_version_view/ispProxy_widget/list_columns.h"
#include "pages/home/new_version_view/ispProxy_widget/sort_list_header.h"
#include "pages/home/new_version_view/ispProxy_widget/todayList_cell.h"
#include "pages/home/viewmodel/list_sort_view_models.h"
#include "widget/bindings.h"
#include "widget/row_table.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

constexpr int kStarColumnWidth = 30;
constexpr int kHelpIconSize = 14;

// The titles over the columns of TodayColumn, in its order; blanks over the
// star and the tags.
QList<SortListHeader::Column> todayListTitles() {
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

// The address, the time and the columns of short values get the width
// their values need; the places and providers share the rest. Fourteen
// columns leave no room to widen them for their whole titles: a cut title
// shows whole in its tooltip.
QList<ListColumnWidth> todayListWidths(int tagWidth) {
  return {{.fixed = kStarColumnWidth},
          {.fixed = 108},
          {.fixed = tagWidth},
          {.fixed = 40},
          {.share = 1},
          {.share = 1},
          {.share = 1},
          {.share = 1},
          {.share = 2},
          {.fixed = 114},
          {.fixed = 60},
          {.fixed = 52},
          {.fixed = 60},
          {.fixed = 60},
          {.fixed = 90}};
}

}  // namespace

void TodayRowsFilter::setShowOffline(bool show) {
  if (show == showOffline_) return;
  showOffline_ = show;
  invalidateRowsFilter();
}

bool TodayRowsFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  return showOffline_ || (sourceRow < list_.size() && isOnlineEntry(list_.at(sourceRow)));
}

IspProxyTodayListWidget::IspProxyTodayListWidget(HomePageController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("IspProxyTodayListWidget"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  header_ = new SortTodayListWidget(todayListTitles(), controller_->isDark, this);
  connect(header_, &SortListHeader::sortPressed, this,
          [this](int code) { controller_->sortTodayList(code); });
  helpButton_ = new QToolButton(header_);
  helpButton_->setObjectName(QStringLiteral("ReturnIpHelpButton"));
  helpButton_->setCursor(Qt::PointingHandCursor);
  helpButton_->setIconSize({kHelpIconSize, kHelpIconSize});
  helpButton_->setAutoRaise(true);
  connect(helpButton_, &QToolButton::clicked, this, [this] { controller_->showReturnIpHelp(); });
  layout->addWidget(header_);

  buildTable();
  layout->addWidget(table_, 1);
  bindRows();
}

IspProxyTodayListWidget::~IspProxyTodayListWidget() {
  // The view lets go of the models before they go.
  table_->setModel(nullptr);
}

const TodayListModel& IspProxyTodayListWidget::entryAt(int row) const {
  return controller_->todayList.at(rows_->mapToSource(rows_->index(row, 0)).row());
}

void IspProxyTodayListWidget::buildTable() {
  model_ = std::make_unique<TodayListTableModel>(
      controller_->todayList,
      [c = controller_](const TodayListModel& entry, TodayColumn column, int role) {
        return todayListCell(entry, column, role,
                             column == TodayColumn::Star && c->isFavoriteIp(entry.ip));
      },
      [](TodayColumn, int) { return QVariant(); });
  rows_ = std::make_unique<TodayRowsFilter>(controller_->todayList);
  rows_->setSourceModel(model_.get());
  table_ = new RowTable(new TodayListCell(), this);
  connect(header_, &SortListHeader::titlesChanged, this, [this] { applyColumnWidths(); });
  table_->setObjectName(QStringLiteral("TodayListView"));
  connect(table_, &RowTable::viewportResized, this, [this] { applyColumnWidths(); });
  connect(table_, &RowTable::controlClicked, this, &IspProxyTodayListWidget::clickedControl);
  connect(table_, &RowTable::rowPressed, this, [this](int row, QMouseEvent* event) {
    controller_->pressTodayRow(event->globalPosition().toPoint(), event->buttons(), entryAt(row));
  });
}

void IspProxyTodayListWidget::bindRows() {
  HomePageController* c = controller_;
  bindCall(
      this,
      [this, c] {
        // Signed out, the list shows no rows whatever todayList holds.
        table_->showRows(c->isLogin.value() ? rows_.get() : nullptr);
      },
      c->isLogin);
  bindCall(
      this, [this, c] { rows_->setShowOffline(c->showOfflineIp.value()); }, c->showOfflineIp);
  bindCall(
      this,
      [this, c] {
        table_->cell()->setDark(c->isDark.value());
        helpButton_->setIcon(themeIcon(QStringLiteral("help-circle"), c->isDark.value()));
        table_->redraw();
      },
      c->isDark);
  // The stars follow the favourites.
  connect(&c->favoriteList, &ObservableListBase::revisionChanged, table_, &RowTable::redraw);
  bindCall(
      this, [this] { applyColumnWidths(); }, c->todayHasBothTags, c->todayHasTrafficTag,
      c->todayHasApiTag);
}

void IspProxyTodayListWidget::applyColumnWidths() {
  const int tags = TodayListCell::tagColumnWidth(controller_->todayHasBothTags.value(),
                                                 controller_->todayHasTrafficTag.value(),
                                                 controller_->todayHasApiTag.value());
  const QList<int> widths = listColumnWidths(todayListWidths(tags), table_->viewport()->width());
  header_->setColumnWidths(widths);
  placeHelpButton(widths);
  table_->setColumnWidths(widths);
}

void IspProxyTodayListWidget::placeHelpButton(const QList<int>& widths) {
  const int column = int(TodayColumn::ReturnIp);
  SortTitle* title = header_->titleAt(column);
  if (title == nullptr || widths.size() <= column) return;
  int left = 0;
  for (int i = 0; i < column; ++i) left += widths[i];
  // The title gives the icon its room, eliding its text before it.
  const int iconRoom = kHelpIconSize + 8;  // as the header keeps for it
  title->resize(std::max(0, widths[column] - iconRoom), title->height());
  const int x = left + std::min(title->fullWidth(false), widths[column] - iconRoom);
  helpButton_->setGeometry(x, (SortListHeader::kHeight - kHelpIconSize - 6) / 2, kHelpIconSize + 6,
                           kHelpIconSize + 6);
  helpButton_->raise();
}

void IspProxyTodayListWidget::changeEvent(QEvent* event) {
  // The question mark follows its title, which the header relabels too.
  if (event->type() == QEvent::LanguageChange) {
    QTimer::singleShot(0, this, &IspProxyTodayListWidget::applyColumnWidths);
  }
  QWidget::changeEvent(event);
}

void IspProxyTodayListWidget::clickedControl(int row, int column) {
  const TodayListModel entry = entryAt(row);
  switch (TodayColumn(column)) {
    case TodayColumn::Star:
      controller_->toggleTodayFavorite(entry);
      break;
    case TodayColumn::Status:
      controller_->checkTodayEntry(entry);
      break;
    case TodayColumn::ReturnIp:
      controller_->returnIp(entry, HomePageController::ReturnIpFrom::TodayList);
      break;
    default:
      break;
  }
}

}  // namespace kiv::ui
