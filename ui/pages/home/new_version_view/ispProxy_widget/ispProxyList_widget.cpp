#include "pages/home/new_version_view/ispProxy_widget/ispProxyList_widget.h"

#include <QCursor>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "pages/home/controller/home_page_controller.h"
#include "pages/home/new_version_view/ispProxy_widget/list_columns.h"
#include "pages/home/new_version_view/ispProxy_widget/proxyList_cell.h"
#include "pages/home/new_version_view/ispProxy_widget/sort_list_header.h"
#include "widget/bindings.h"
#include "widget/lazy_load_scroll_view.h"

namespace kiv::ui {
namespace {

// How close to the end of the rows counts as the end.
constexpr int kEndDistance = 20;
// One wheel notch moves the rows this many pixels, a little over a row.
constexpr int kWheelStep = 48;

QList<SortListHeader::Column> lineListTitles() {
  return {{"ProxyIP", kSortIp},  {"Ping", kSortPing}, {"Country", kSortCountry},
          {"State", kSortState}, {"City", kSortCity}, {"ZIP", kSortZip},
          {"ISP", kSortIsp}};
}

QList<ListColumnWidth> lineListWidths() {
  QList<ListColumnWidth> widths;
  for (const int share : kLineColumnShares) widths.append(ListColumnWidth{.share = share});
  return widths;
}

}  // namespace

IspProxyListWidget::IspProxyListWidget(HomePageController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("IspProxyListWidget"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  header_ = new SortListHeader(lineListTitles(), controller_->isDark, this);
  connect(header_, &SortListHeader::sortPressed, this,
          [this](int code) { controller_->sortLineList(code); });
  layout->addWidget(header_);

  buildTable();
  layout->addWidget(table_, 1);
  bindRows();
  // Reaching the end loads nothing more: the whole list came in one answer.
  new LazyLoadScrollView(
      table_, kEndDistance, controller_->isLineListComplete, [] {}, table_);
}

IspProxyListWidget::~IspProxyListWidget() {
  // The view lets go of the model before the model goes.
  table_->setModel(nullptr);
}

void IspProxyListWidget::buildTable() {
  model_ = std::make_unique<LineListTableModel>(controller_->lineList, &lineListCell,
                                                [](LineColumn, int) { return QVariant(); });
  table_ = new QTableView(this);
  connect(header_, &SortListHeader::titlesChanged, this, [this] { applyColumnWidths(); });
  table_->setObjectName(QStringLiteral("LineListView"));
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
  // Every row is as high as the others, so the view never measures one.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(ProxyListCell::kRowHeight);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->horizontalHeader()->setMinimumSectionSize(0);
  cell_ = new ProxyListCell(table_);
  table_->setItemDelegate(cell_);
  table_->viewport()->installEventFilter(this);
  // Rows move under a still pointer while the list scrolls.
  connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { hoverRowAt(table_->viewport()->mapFromGlobal(QCursor::pos())); });
}

void IspProxyListWidget::bindRows() {
  bindCall(
      this,
      [this] {
        // Signed out, the list shows no rows whatever lineList holds.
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
}

void IspProxyListWidget::applyColumnWidths() {
  const QList<int> widths = header_->fitColumnWidths(lineListWidths(), table_->viewport()->width());
  header_->setColumnWidths(widths);
  if (table_->model() == nullptr) return;
  for (int column = 0; column < widths.size(); ++column) {
    table_->setColumnWidth(column, widths[column]);
  }
}

bool IspProxyListWidget::eventFilter(QObject* watched, QEvent* event) {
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

void IspProxyListWidget::hoverRowAt(const QPoint& position) {
  const int row = table_->viewport()->rect().contains(position) ? table_->rowAt(position.y()) : -1;
  if (row == cell_->hoveredRow()) return;
  cell_->setHoveredRow(row);
  table_->viewport()->update();
}

void IspProxyListWidget::pressedRow(QMouseEvent* event) {
  const QModelIndex index = table_->indexAt(event->position().toPoint());
  if (!index.isValid() || index.row() >= controller_->lineList.size()) return;
  controller_->showIpMenu(event->globalPosition().toPoint(), event->buttons(),
                          HomePageController::kRowMenu,
                          {.line = controller_->lineList.at(index.row())});
}

}  // namespace kiv::ui
