/*
 * Presents the port bindings as a table in an overlay and sends the user's clicks back to
 * PortBindings. Rows flow from its observable list through a PortForwardTableModel into the
 * OverlayListTable, while the local address is read separately as a cell is asked for its value.
 * Row clicks are turned into a port string, and the two bottom buttons act on the whole list. The
 * constructor must create list_ before it calls table(), and buttonRow() must run before
 * retranslate(), which writes to the buttons it creates.
 */
#include "pages/home/view/home_port_forward_list_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "lang/tr.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/view/overlay_list_table.h"
#include "pages/home/view/overlay_title_bar.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "utils/debug_console.h"
#include "widget/bindings.h"
#include "widget/row_table.h"

namespace kiv::ui {
namespace {

// The order is a contract: entry n here goes with entry n of portForwardWidths(), and
// clickedControl() casts a column index straight to PortColumn. Moving a title means moving its
// width and its enumerator too.
QList<SortListHeader::Column> portForwardTitles() {
  return {{"Local IP"}, {"Port"}, {"Status"},  {"Bind IP"},
          {"Country"},  {"City"}, {"Operate"}, {"Copy"}};
}

// One entry for each of the eight titles, in the same order. The shares add up to 18: Local IP and
// Bind IP take 3 each and the other six take 2.
QList<ListColumnWidth> portForwardWidths() {
  return {{.share = 3}, {.share = 2, .whole = kWidestPort},
          {.share = 2}, {.share = 3},
          {.share = 2}, {.share = 2},
          {.share = 2}, {.share = 2}};
}

}  // namespace

HomePortForwardListView::HomePortForwardListView(const RootPageChrome& chrome, DialogsPart& dialogs,
                                                 PortBindings& portBindings,
                                                 QProperty<QString>& localAddress, QWidget* parent)
    : TitledOverlay(
          QStringLiteral("HomePortForwardListView"), kPanelSize, chrome.isDark(),
          [&dialogs] { dialogs.closePortForwardList(); }, parent),
      chrome_(chrome),
      portBindings_(portBindings),
      localAddress_(localAddress) {
  QVBoxLayout* layout = panelLayout();
  layout->setContentsMargins(0, 0, 0, 14);

  // The cell function keeps a pointer to the address property, not a copy of its text, so each
  // call reads the current address. The property therefore has to outlive the table. A new address
  // leaves the list itself unchanged, which is why a separate binding below redraws the table.
  list_ = new OverlayListTable(
      portForwardTitles(), portForwardWidths(),
      std::make_unique<PortForwardTableModel>(
          portBindings_.portForwardList(),
          [address = &localAddress_](const PortForwardModel& row, PortColumn column, int role) {
            return portForwardCell(row, column, role, address->value());
          },
          [](PortColumn, int) { return QVariant(); }),
      chrome_.isDark(), panel());
  table()->setObjectName(QStringLiteral("PortForwardRows"));
  connect(table(), &RowTable::controlClicked, this, &HomePortForwardListView::clickedControl);
  layout->addWidget(list_, 1);
  layout->addSpacing(12);
  layout->addLayout(buttonRow());

  // The addresses in the rows follow the local address.
  bindCall(
      table(), [this] { table()->redraw(); }, localAddress_);
  // Serves the debug log only; drawing the rows does not depend on this connection.
  connect(&portBindings_.portForwardList(), &ObservableListBase::revisionChanged, this,
          &HomePortForwardListView::logRows);
  retranslate();
}

// Valid only once the constructor has assigned list_, since it is dereferenced without a check.
RowTable* HomePortForwardListView::table() const { return list_->rows(); }

// Creates both buttons as children of the panel and stores them in the members. The returned
// layout has no parent until the constructor adds it to the panel's layout.
QLayout* HomePortForwardListView::buttonRow() {
  auto* row = new QHBoxLayout();
  row->setContentsMargins(18, 0, 18, 0);
  row->setSpacing(12);
  row->addStretch(1);
  freeAllButton_ = new QPushButton(panel());
  freeAllButton_->setObjectName(QStringLiteral("FreeAllButton"));
  freeAllButton_->setCursor(Qt::PointingHandCursor);
  connect(freeAllButton_, &QPushButton::clicked, this,
          [this] { portBindings_.freeAllPortAndRefresh(); });
  copyAllButton_ = new QPushButton(panel());
  copyAllButton_->setObjectName(QStringLiteral("CopyAllButton"));
  copyAllButton_->setCursor(Qt::PointingHandCursor);
  setStyleFlag(copyAllButton_, "primary", true);
  connect(copyAllButton_, &QPushButton::clicked, this, [this] { portBindings_.copyAll(); });
  row->addWidget(freeAllButton_);
  row->addWidget(copyAllButton_);
  return row;
}

// The row is taken as an index into the port list, so it must be a current one. The port is copied
// out first and stays valid even if freeing it changes the list. Clicks in columns other than
// Operate and Copy do nothing.
void HomePortForwardListView::clickedControl(int row, int column) {
  const QString port = portBindings_.portForwardList().at(row).port;
  if (PortColumn(column) == PortColumn::Operate) portBindings_.freePortAndRefresh(port);
  if (PortColumn(column) == PortColumn::Copy) portBindings_.copyPort(port);
}

void HomePortForwardListView::logRows() const {
  // The rows redraw only while the list is open.
  if (!isVisible()) return;
  const auto& rows = portBindings_.portForwardList().value();
  const auto used =
      std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.isUsed(); });
  debugPrint(
      QStringLiteral("[PortForward][view] render size=%1 used=%2").arg(rows.size()).arg(used));
  for (int i = 0; i < rows.size(); ++i) {
    const PortForwardModel& r = rows[i];
    // Absent optionals print as empty text, or as 0 for the type. An unbound port 8000 in the
    // first row gives "#0 port=8000 bindIP= type=0 city= country=".
    debugPrint(QStringLiteral("[PortForward][view_item] #%1 port=%2 bindIP=%3 type=%4 city=%5 "
                              "country=%6")
                   .arg(i)
                   .arg(r.port, r.bindIP.value_or(QString()))
                   .arg(r.type.value_or(0))
                   .arg(r.city.value_or(QString()), r.Country.value_or(QString())));
  }
}

// Only the title and the buttons are renewed here; OverlayListTable redraws its rows from its own
// LanguageChange handler.
void HomePortForwardListView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  TitledOverlay::changeEvent(event);
}

void HomePortForwardListView::retranslate() {
  titleBar()->setTitle(trKey("Port Forward List"));
  freeAllButton_->setText(trKey("Free All"));
  copyAllButton_->setText(trKey("Copy All"));
}

}  // namespace kiv::ui
