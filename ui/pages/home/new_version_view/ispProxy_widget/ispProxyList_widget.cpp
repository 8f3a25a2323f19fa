#include "pages/home/new_version_view/ispProxy_widget/ispProxyList_widget.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include "pages/home/controller/account_part.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/port_menu_part.h"
#include "pages/home/new_version_view/ispProxy_widget/list_columns.h"
#include "pages/home/new_version_view/ispProxy_widget/sort_list_header.h"
#include "widget/bindings.h"
#include "widget/lazy_load_scroll_view.h"
#include "widget/list_row_cell.h"
#include "widget/pull_to_refresh.h"

namespace kiv::ui {
namespace {

// How close to the end of the rows counts as the end.
constexpr int kEndDistance = 20;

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

IspProxyListWidget::IspProxyListWidget(const RootPageChrome& chrome, AccountPart& account,
                                       LineListPart& lines, PortMenuPart& portMenu, QWidget* parent)
    : QWidget(parent), chrome_(chrome), account_(account), lines_(lines), portMenu_(portMenu) {
  setObjectName(QStringLiteral("IspProxyListWidget"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  header_ = new SortProxyListWidget(lineListTitles(), chrome_.isDark(), this);
  connect(header_, &SortListHeader::sortPressed, this,
          [this](int code) { lines_.sortLineList(code); });
  layout->addWidget(header_);

  buildTable();
  layout->addWidget(table_, 1);
  bindRows();
  // Reaching the end loads nothing more: the whole list came in one answer.
  new LazyLoadScrollView(
      table_, kEndDistance, lines_.isLineListComplete(), [] {}, table_);
  new PullToRefresh(
      table_, [this] { refresh(); }, table_);
}

// Quietly: no loading overlay, and nothing waits for the answer.
void IspProxyListWidget::refresh() {
  lines_.MaingetLineListRequest(lines_.proxyListFilter().value());
}

IspProxyListWidget::~IspProxyListWidget() {
  // The view lets go of the model before the model goes.
  table_->setModel(nullptr);
}

void IspProxyListWidget::buildTable() {
  model_ = std::make_unique<LineListTableModel>(lines_.lineList(), &lineListCell,
                                                [](LineColumn, int) { return QVariant(); });
  // The country flags are drawn once and kept by the cell: the list holds
  // a thousand lines and more.
  table_ = new RowTable(new ProxyListCell(), this);
  table_->setObjectName(QStringLiteral("LineListView"));
  connect(header_, &SortListHeader::titlesChanged, this, [this] { applyColumnWidths(); });
  connect(table_, &RowTable::viewportResized, this, [this] { applyColumnWidths(); });
  connect(table_, &RowTable::rowPressed, this, &IspProxyListWidget::pressedRow);
}

void IspProxyListWidget::bindRows() {
  // Signed out, the list shows no rows whatever lineList holds.
  bindCall(
      this, [this] { table_->showRows(account_.isLogin().value() ? model_.get() : nullptr); },
      account_.isLogin());
  bindCall(
      this, [this] { table_->setDark(chrome_.isDark().value()); }, chrome_.isDark());
}

void IspProxyListWidget::applyColumnWidths() {
  const QList<int> widths =
      header_->fitColumnWidths(lineListWidths(), table_->rowsWidth(), table_->fontMetrics());
  header_->setColumnWidths(widths);
  table_->setColumnWidths(widths);
}

void IspProxyListWidget::pressedRow(int row, QMouseEvent* event) {
  if (row >= lines_.lineList().size()) return;
  portMenu_.showIpMenu(event->globalPosition().toPoint(), event->buttons(), PortMenuPart::kRowMenu,
                       {.line = lines_.lineList().at(row)});
}

}  // namespace kiv::ui
