/*
 * Stacks column titles, a row table and a bottom bar, then lays a gate widget over all three,
 * outside the layouts. Row data comes from the static-IP part's list through a table model whose
 * cell callback is built here, while bindings follow sign-in, theme and identity state. One width
 * calculation feeds both titles and table, which keeps them aligned. Construction order matters:
 * the table connects to the header, and the gate's binding reaches the header, the table and the
 * bar, so those three are made first.
 */
#include "pages/home/new_version_view/staticProxy_widget/staticIPs_list_widget.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include "pages/home/controller/account_part.h"
#include "pages/home/controller/port_menu_part.h"
#include "pages/home/controller/static_ips_part.h"
#include "pages/home/new_version_view/ispProxy_widget/list_columns.h"
#include "pages/home/new_version_view/ispProxy_widget/sort_list_header.h"
#include "pages/home/new_version_view/staticProxy_widget/staticIPs_bottom_widget.h"
#include "pages/home/new_version_view/staticProxy_widget/staticIPs_identity_gate.h"
#include "utils/clock.h"
#include "widget/bindings.h"
#include "widget/list_row_cell.h"
#include "widget/theme_palette.h"

namespace kiv::ui {
namespace {

constexpr int kHeaderHeight = 28;

// The titles do not sort: the rows keep the provider's order.
QList<SortListHeader::Column> staticIpTitles() {
  // Titles and widths are matched by position, so a change of columns has to be made here, in
  // kStaticIpColumnShares and in StaticIpColumn together.
  return {{"My IP"},  {"Ping"},        {"Country"},       {"BindPort"},
          {"Usable"}, {"Expire Time"}, {"Days Remaining"}};
}

// The shares and a whole bound port.
QList<ListColumnWidth> staticIpWidths() {
  QList<ListColumnWidth> widths;
  for (const int share : kStaticIpColumnShares) widths.append(ListColumnWidth{.share = share});
  // Indexing by the enum needs the loop above to have filled an entry for BindPort already.
  widths[int(StaticIpColumn::BindPort)].whole = kWidestPort;
  return widths;
}

}  // namespace

StaticIPsListWidget::StaticIPsListWidget(const RootPageChrome& chrome, AccountPart& account,
                                         StaticIpsPart& staticIps, PortMenuPart& portMenu,
                                         ProviderPagesPart& pages, const Clock& clock,
                                         QWidget* parent)
    : QWidget(parent),
      chrome_(chrome),
      account_(account),
      staticIps_(staticIps),
      portMenu_(portMenu),
      clock_(clock) {
  setObjectName(QStringLiteral("StaticIPsListWidget"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The inner layout insets just the titles and the rows; the bottom bar goes into the outer
  // layout and so runs from edge to edge.
  auto* list = new QVBoxLayout();
  list->setContentsMargins(11, 12, 11, 0);
  list->setSpacing(0);
  header_ = new SortListHeader(staticIpTitles(), chrome_.isDark(), this);
  header_->setObjectName(QStringLiteral("StaticIPsSortWidget"));
  header_->setFixedHeight(kHeaderHeight);
  list->addWidget(header_);
  buildTable();
  list->addWidget(table_, 1);
  column->addLayout(list, 1);

  bottomBar_ = new StaticIPsBottomWidget(chrome, staticIps, clock, this);
  column->addWidget(bottomBar_);

  // Over the titles, the rows and the bottom bar alike: they show dimmed
  // under it, and neither the pointer nor the keyboard reaches them.
  gate_ = new StaticIPsIdentityGate(chrome, pages, staticIps, this);
  // Disabling the three widgets is what keeps the keyboard out, since a disabled Qt widget takes
  // no key input; covering them would stop the pointer alone. One flag drives both sides: false
  // disables them and shows the gate, true enables them and hides it.
  bindCall(
      gate_,
      [this] {
        const bool verified = staticIps_.isIdentityVerified().value();
        for (QWidget* beneath : {static_cast<QWidget*>(header_), static_cast<QWidget*>(table_),
                                 static_cast<QWidget*>(bottomBar_)}) {
          beneath->setEnabled(verified);
        }
        gate_->setVisible(!verified);
        gate_->raise();
      },
      staticIps_.isIdentityVerified());
  bindRows();
}

// C++ destroys the members before the QWidget base deletes its children, so model_ dies while
// table_ still exists. Detaching here leaves the table no pointer to a dead model in between.
StaticIPsListWidget::~StaticIPsListWidget() {
  // The view lets go of the model before the model goes.
  table_->setModel(nullptr);
}

void StaticIPsListWidget::buildTable() {
  // These locals are references, so the callback's by-reference captures bind to the clock and the
  // theme property themselves, not to this function's stack. Both must outlive the model.
  const Clock& clock = clock_;
  const QProperty<bool>& isDark = chrome_.isDark();
  model_ = std::make_unique<StaticIpTableModel>(
      staticIps_.staticIpList(),
      [&clock, &isDark](const StaticIPModel& staticIp, StaticIpColumn column,
                        int role) -> QVariant {
        // The time is read on each call, so cells that depend on it are worked out for the moment
        // the view asks.
        const qint64 now = clock.unixMilliseconds();
        if (role != Qt::ForegroundRole) return staticIpListCell(staticIp, column, role, now);
        // The text colour is derived from a second query of the same cell under kUsableRole: true
        // gives Success, false gives Error, and an invalid answer leaves the cell without a colour
        // of its own.
        const QVariant usable = staticIpListCell(staticIp, column, kUsableRole, now);
        if (!usable.isValid()) return {};
        return themeColor(usable.toBool() ? ThemeColor::Success : ThemeColor::Error,
                          isDark.value());
      },
      [](StaticIpColumn, int) { return QVariant(); });
  table_ = new RowTable(new ListRowCell(), this);
  table_->setObjectName(QStringLiteral("StaticIpListView"));
  // The widths depend on the titles and on the room for the rows, so a change in either has to
  // recompute them.
  connect(header_, &SortListHeader::titlesChanged, this, [this] { applyColumnWidths(); });
  connect(table_, &RowTable::viewportResized, this, [this] { applyColumnWidths(); });
  connect(table_, &RowTable::rowPressed, this, &StaticIPsListWidget::pressedRow);
}

void StaticIPsListWidget::bindRows() {
  // Rows only for a signed-in user; the gate dims them until the provider
  // confirms the identity.
  bindCall(
      this, [this] { table_->showRows(account_.isLogin().value() ? model_.get() : nullptr); },
      account_.isLogin());
  bindCall(
      this, [this] { table_->setDark(chrome_.isDark().value()); }, chrome_.isDark());
}

void StaticIPsListWidget::applyColumnWidths() {
  const QList<int> widths =
      header_->fitColumnWidths(staticIpWidths(), table_->rowsWidth(), table_->fontMetrics());
  header_->setColumnWidths(widths);
  table_->setColumnWidths(widths);
}

void StaticIPsListWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout manages the gate, so it has to be resized by hand or it would leave parts of the
  // list uncovered.
  gate_->setGeometry(rect());
}

void StaticIPsListWidget::pressedRow(int row, QMouseEvent* event) {
  // A row at or past the end of the list is dropped before at() is reached: with three entries,
  // row 2 passes and row 3 is ignored.
  if (row >= staticIps_.staticIpList().size()) return;
  // The button state is not tested here; it is handed to the menu part along with the screen
  // position.
  portMenu_.showIpMenu(event->globalPosition().toPoint(), event->buttons(),
                       PortMenuPart::kStaticIpMenu,
                       {.staticIp = staticIps_.staticIpList().at(row)});
}

}  // namespace kiv::ui
