#include "pages/home/new_version_view/staticProxy_widget/staticIPs_list_widget.h"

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
#include "pages/home/new_version_view/staticProxy_widget/staticIPs_bottom_widget.h"
#include "pages/home/new_version_view/staticProxy_widget/staticIPs_identity_gate.h"
#include "utils/clock.h"
#include "widget/bindings.h"
#include "widget/theme_palette.h"

namespace kiv::ui {
namespace {

constexpr int kHeaderHeight = 28;

// The titles do not sort: the rows keep the provider's order.
QList<SortListHeader::Column> staticIpTitles() {
  return {{"My IP"},  {"Ping"},        {"Country"},       {"BindPort"},
          {"Usable"}, {"Expire Time"}, {"Days Remaining"}};
}

QList<ListColumnWidth> staticIpWidths() {
  QList<ListColumnWidth> widths;
  for (const int share : kStaticIpColumnShares) widths.append(ListColumnWidth{.share = share});
  return widths;
}

}  // namespace

StaticIPsListWidget::StaticIPsListWidget(HomePageController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("StaticIPsListWidget"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* list = new QVBoxLayout();
  list->setContentsMargins(11, 12, 11, 0);
  list->setSpacing(0);
  header_ = new SortListHeader(staticIpTitles(), controller_->isDark, this);
  header_->setObjectName(QStringLiteral("StaticIPsSortWidget"));
  header_->setFixedHeight(kHeaderHeight);
  list->addWidget(header_);
  buildTable();
  list->addWidget(table_, 1);
  column->addLayout(list, 1);

  bottomBar_ = new StaticIPsBottomWidget(controller_, this);
  column->addWidget(bottomBar_);

  // Over the titles, the rows and the bottom bar alike.
  gate_ = new StaticIPsIdentityGate(controller_, this);
  bindCall(
      gate_,
      [this] {
        gate_->setVisible(!controller_->isIdentityVerified.value());
        gate_->raise();
      },
      controller_->isIdentityVerified);
  bindRows();
}

StaticIPsListWidget::~StaticIPsListWidget() {
  // The view lets go of the model before the model goes.
  table_->setModel(nullptr);
}

void StaticIPsListWidget::buildTable() {
  const Clock& clock = controller_->services().clock;
  QProperty<bool>& isDark = controller_->isDark;
  model_ = std::make_unique<StaticIpTableModel>(
      controller_->staticIpList,
      [&clock, &isDark](const StaticIPModel& staticIp, StaticIpColumn column,
                        int role) -> QVariant {
        const qint64 now = clock.unixMilliseconds();
        if (role != Qt::ForegroundRole) return staticIpListCell(staticIp, column, role, now);
        const QVariant usable = staticIpListCell(staticIp, column, kUsableRole, now);
        if (!usable.isValid()) return {};
        return themeColor(usable.toBool() ? ThemeColor::Success : ThemeColor::Error,
                          isDark.value());
      },
      [](StaticIpColumn, int) { return QVariant(); });
  table_ = new QTableView(this);
  connect(header_, &SortListHeader::titlesChanged, this, [this] { applyColumnWidths(); });
  table_->setObjectName(QStringLiteral("StaticIpListView"));
  table_->setFrameShape(QFrame::NoFrame);
  table_->setShowGrid(false);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setFocusPolicy(Qt::NoFocus);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  table_->viewport()->setMouseTracking(true);
  table_->horizontalHeader()->hide();
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(ProxyListCell::kRowHeight);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->horizontalHeader()->setMinimumSectionSize(0);
  cell_ = new ProxyListCell(table_);
  table_->setItemDelegate(cell_);
  table_->viewport()->installEventFilter(this);
  connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { hoverRowAt(table_->viewport()->mapFromGlobal(QCursor::pos())); });
}

void StaticIPsListWidget::bindRows() {
  bindCall(
      this,
      [this] {
        // Rows only for a signed-in user whose identity the provider confirmed.
        const bool shown = controller_->isLogin.value() && controller_->isIdentityVerified.value();
        QAbstractItemModel* model = shown ? model_.get() : nullptr;
        if (table_->model() != model) {
          table_->setModel(model);
          applyColumnWidths();
        }
      },
      controller_->isLogin, controller_->isIdentityVerified);
  bindCall(
      this,
      [this] {
        cell_->setDark(controller_->isDark.value());
        table_->viewport()->update();
      },
      controller_->isDark);
}

void StaticIPsListWidget::applyColumnWidths() {
  const QList<int> widths = header_->fitColumnWidths(staticIpWidths(), table_->viewport()->width());
  header_->setColumnWidths(widths);
  if (table_->model() == nullptr) return;
  for (int column = 0; column < widths.size(); ++column) {
    table_->setColumnWidth(column, widths[column]);
  }
}

void StaticIPsListWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  gate_->setGeometry(rect());
}

bool StaticIPsListWidget::eventFilter(QObject* watched, QEvent* event) {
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

void StaticIPsListWidget::hoverRowAt(const QPoint& position) {
  const int row = table_->viewport()->rect().contains(position) ? table_->rowAt(position.y()) : -1;
  if (row == cell_->hoveredRow()) return;
  cell_->setHoveredRow(row);
  table_->viewport()->update();
}

void StaticIPsListWidget::pressedRow(QMouseEvent* event) {
  const QModelIndex index = table_->indexAt(event->position().toPoint());
  if (!index.isValid() || index.row() >= controller_->staticIpList.size()) return;
  controller_->showIpMenu(event->globalPosition().toPoint(), event->buttons(),
                          HomePageController::kStaticIpMenu,
                          {.staticIp = controller_->staticIpList.at(index.row())});
}

}  // namespace kiv::ui
