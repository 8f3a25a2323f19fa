#include "pages/home/new_version_view/ispProxy_widget/ispProxy_favoriteList_view.h"

#include <QCursor>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "pages/home/controller/home_page_controller.h"
#include "pages/home/new_version_view/ispProxy_widget/favoriteList_cell.h"
#include "pages/home/new_version_view/ispProxy_widget/list_columns.h"
#include "pages/home/new_version_view/ispProxy_widget/sort_list_header.h"
#include "widget/bindings.h"

namespace kiv::ui {
namespace {

// One wheel notch moves the rows this many pixels, a little over a row.
constexpr int kWheelStep = 48;

// "Extract Time" and "BindPort" sort as "Online" does: the favourites carry
// no order of their own for them.
QList<SortListHeader::Column> favoriteListTitles() {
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

QList<ListColumnWidth> favoriteListWidths() {
  QList<ListColumnWidth> widths;
  for (const int share : kFavoriteColumnShares) widths.append(ListColumnWidth{.share = share});
  widths.front().fixed = kFavoriteStarColumnWidth;
  return widths;
}

}  // namespace

IspProxyFavoriteListView::IspProxyFavoriteListView(HomePageController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("IspProxyFavoriteListView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  header_ = new SortListHeader(favoriteListTitles(), controller_->isDark, this);
  connect(header_, &SortListHeader::sortPressed, this,
          [this](int code) { controller_->sortFavoriteList(code); });
  layout->addWidget(header_);

  buildTable();
  layout->addWidget(table_, 1);
  bindRows();
}

IspProxyFavoriteListView::~IspProxyFavoriteListView() {
  // The view lets go of the model before the model goes.
  table_->setModel(nullptr);
}

void IspProxyFavoriteListView::buildTable() {
  HomePageController* c = controller_;
  model_ = std::make_unique<FavoriteListTableModel>(
      c->favoriteList,
      [c](const FavoriteListModel& favorite, FavoriteColumn column, int role) {
        const bool port = column == FavoriteColumn::BindPort && role == Qt::DisplayRole;
        return favoriteListCell(favorite, column, role,
                                port ? c->favoriteBindPort(favorite) : QString());
      },
      [](FavoriteColumn, int) { return QVariant(); });
  table_ = new QTableView(this);
  connect(header_, &SortListHeader::titlesChanged, this, [this] { applyColumnWidths(); });
  table_->setObjectName(QStringLiteral("FavoriteListView"));
  table_->setFrameShape(QFrame::NoFrame);
  table_->setShowGrid(false);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setFocusPolicy(Qt::NoFocus);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  table_->verticalScrollBar()->setSingleStep(kWheelStep);
  table_->viewport()->setMouseTracking(true);
  table_->horizontalHeader()->hide();
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(FavoriteListCell::kRowHeight);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->horizontalHeader()->setMinimumSectionSize(0);
  cell_ = new FavoriteListCell(table_);
  table_->setItemDelegate(cell_);
  table_->viewport()->installEventFilter(this);
  connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { hoverRowAt(table_->viewport()->mapFromGlobal(QCursor::pos())); });
}

void IspProxyFavoriteListView::bindRows() {
  bindCall(
      this,
      [this] {
        // Signed out, the list shows no rows whatever favoriteList holds.
        QAbstractItemModel* shown = controller_->isLogin.value() ? model_.get() : nullptr;
        if (table_->model() != shown) {
          table_->setModel(shown);
          applyColumnWidths();
        }
      },
      controller_->isLogin);
  bindCall(
      this,
      [this] {
        cell_->setDark(controller_->isDark.value());
        table_->viewport()->update();
      },
      controller_->isDark);
  // The port column follows every binding and release at once.
  connect(&controller_->portForwardList, &ObservableListBase::revisionChanged, this,
          [this] { table_->viewport()->update(); });
}

void IspProxyFavoriteListView::applyColumnWidths() {
  const QList<int> widths =
      header_->fitColumnWidths(favoriteListWidths(), table_->viewport()->width());
  header_->setColumnWidths(widths);
  if (table_->model() == nullptr) return;
  for (int column = 0; column < widths.size(); ++column) {
    table_->setColumnWidth(column, widths[column]);
  }
}

bool IspProxyFavoriteListView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_->viewport()) {
    switch (event->type()) {
      case QEvent::Resize:
        applyColumnWidths();
        break;
      case QEvent::MouseButtonPress:
        pressedRow(static_cast<QMouseEvent*>(event));
        break;
      case QEvent::MouseMove:
        hoverRowAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        break;
      case QEvent::Leave:
        hoverRowAt({-1, -1});
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void IspProxyFavoriteListView::hoverRowAt(const QPoint& position) {
  const int row = table_->viewport()->rect().contains(position) ? table_->rowAt(position.y()) : -1;
  if (row == cell_->hoveredRow()) return;
  cell_->setHoveredRow(row);
  table_->viewport()->update();
}

void IspProxyFavoriteListView::pressedRow(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const QModelIndex index = table_->indexAt(at);
  if (!index.isValid() || index.row() >= controller_->favoriteList.size()) return;
  const FavoriteListModel favorite = controller_->favoriteList.at(index.row());
  // The controller opens the port menu for the right button alone.
  controller_->showIpMenu(event->globalPosition().toPoint(), event->buttons(),
                          HomePageController::kRowMenu, {.favorite = favorite});
  if (event->button() != Qt::LeftButton) return;
  const QRect cell = table_->visualRect(index);
  const auto column = FavoriteColumn(index.column());
  if (column == FavoriteColumn::Star && FavoriteListCell::starRect(cell).contains(at)) {
    controller_->NewCancelFavorite(favorite.ip, favorite.sn);
  } else if (column == FavoriteColumn::Remark &&
             FavoriteListCell::editIconRect(cell).contains(at)) {
    controller_->editFavoriteRemark(favorite);
  }
}

}  // namespace kiv::ui
