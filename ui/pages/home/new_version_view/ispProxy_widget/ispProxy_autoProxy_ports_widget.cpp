#include "pages/home/new_version_view/ispProxy_widget/ispProxy_autoProxy_ports_widget.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include "pages/home/controller/home_page_controller.h"
#include "pages/home/new_version_view/ispProxy_widget/list_columns.h"
#include "pages/home/new_version_view/ispProxy_widget/proxyList_cell.h"
#include "pages/home/new_version_view/ispProxy_widget/sort_list_header.h"
#include "widget/bindings.h"

namespace kiv::ui {
namespace {

QList<ListColumnWidth> portListWidths() {
  QList<ListColumnWidth> widths;
  for (const int share : kAutoPortColumnShares) widths.append(ListColumnWidth{.share = share});
  return widths;
}

}  // namespace

IspproxyAutoproxyPortsWidget::IspproxyAutoproxyPortsWidget(HomePageController* controller,
                                                           QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("AutoProxyPortList"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  header_ =
      new SortListHeader({{"Port", 0}, {"Status", 0}, {"Bind IP", 0}, {"Country", 0}, {"City", 0}},
                         controller_->isDark, this);
  layout->addWidget(header_);

  model_ = std::make_unique<PortListTableModel>(controller_->portForwardList, &portListCell,
                                                [](AutoPortColumn, int) { return QVariant(); });
  table_ = new QTableView(this);
  connect(header_, &SortListHeader::titlesChanged, this, [this] { applyColumnWidths(); });
  table_->setObjectName(QStringLiteral("AutoProxyPortTable"));
  table_->setFrameShape(QFrame::NoFrame);
  table_->setShowGrid(false);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setFocusPolicy(Qt::NoFocus);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  table_->horizontalHeader()->hide();
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(ProxyListCell::kRowHeight);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->horizontalHeader()->setMinimumSectionSize(0);
  cell_ = new ProxyListCell(table_);
  table_->setItemDelegate(cell_);
  table_->viewport()->installEventFilter(this);
  layout->addWidget(table_, 1);

  bindCall(
      this,
      [this] {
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

IspproxyAutoproxyPortsWidget::~IspproxyAutoproxyPortsWidget() { table_->setModel(nullptr); }

void IspproxyAutoproxyPortsWidget::applyColumnWidths() {
  const QList<int> widths = header_->fitColumnWidths(portListWidths(), table_->viewport()->width());
  header_->setColumnWidths(widths);
  if (table_->model() == nullptr) return;
  for (int column = 0; column < widths.size(); ++column) {
    table_->setColumnWidth(column, widths[column]);
  }
}

bool IspproxyAutoproxyPortsWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_->viewport() && event->type() == QEvent::Resize) applyColumnWidths();
  return QWidget::eventFilter(watched, event);
}

}  // namespace kiv::ui
