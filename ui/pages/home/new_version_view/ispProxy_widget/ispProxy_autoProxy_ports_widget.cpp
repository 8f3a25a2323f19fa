/*
 * Shows the controller's portForwardList as a table of five columns, with no sorting and no row
 * actions connected. The list reaches the table through a model that is attached while a user is
 * signed in and taken away on sign-out. The header fits the column widths, and both header and
 * table take them, again whenever the titles or the viewport change.
 */
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_autoProxy_ports_widget.h"

#include <QVBoxLayout>

#include "pages/home/controller/home_page_controller.h"
#include "pages/home/new_version_view/ispProxy_widget/list_columns.h"
#include "pages/home/new_version_view/ispProxy_widget/sort_list_header.h"
#include "widget/bindings.h"
#include "widget/list_row_cell.h"

namespace kiv::ui {
namespace {

// Plain shares with no fixed or least widths; their order has to match the titles given to the
// header.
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
  table_ = new RowTable(new ListRowCell(), this);
  table_->setObjectName(QStringLiteral("AutoProxyPortTable"));
  table_->setHoverShaded(false);
  connect(header_, &SortListHeader::titlesChanged, this, [this] { applyColumnWidths(); });
  connect(table_, &RowTable::viewportResized, this, [this] { applyColumnWidths(); });
  layout->addWidget(table_, 1);

  // Signing out detaches the model but leaves the list alone, so signing in again shows whatever
  // the list holds by then.
  bindCall(
      this, [this] { table_->showRows(controller_->isLogin.value() ? model_.get() : nullptr); },
      controller_->isLogin);
  bindCall(
      this, [this] { table_->setDark(controller_->isDark.value()); }, controller_->isDark);
}

// The table is deleted by the QWidget base after model_ is gone, so it has to let go of the model
// here.
IspproxyAutoproxyPortsWidget::~IspproxyAutoproxyPortsWidget() { table_->setModel(nullptr); }

void IspproxyAutoproxyPortsWidget::applyColumnWidths() {
  const QList<int> widths = header_->fitColumnWidths(portListWidths(), table_->viewport()->width());
  header_->setColumnWidths(widths);
  table_->setColumnWidths(widths);
}

}  // namespace kiv::ui
