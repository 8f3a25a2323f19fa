/*
 * Builds the invalid-line overlay from three parts: a row of counts with a button, a two-page
 * stack, and a footer. Rows come from the today part's invalid list through a table model, and a
 * click on a row's control goes back as a call to the today part or the port bindings.
 * showCounts() runs after each change of that list and also picks the page. The constructor must
 * make the widgets before it calls showCounts() and retranslate(), which write to them.
 */
#include "pages/home/view/home_invalid_list_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

#include "lang/tr.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/today_list_part.h"
#include "pages/home/view/overlay_list_table.h"
#include "pages/home/view/overlay_title_bar.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "widget/bindings.h"
#include "widget/row_table.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

constexpr int kEmptyPictureSize = 64;

// A title's position is the column number that clickedControl() casts to InvalidColumn, so this
// order and the enum's have to agree.
QList<SortListHeader::Column> invalidLineTitles() {
  return {{"Invalidtime"}, {"Port"}, {"Bind IP"}, {"Operate"}, {"release"}};
}

// Five entries, one for each title above and in the same order; a column added to one list needs
// its entry in the other.
QList<ListColumnWidth> invalidLineWidths() {
  return {{.share = 3, .roomFor = "12-31 23:59:59"},
          {.share = 2, .whole = kWidestPort},
          {.share = 3},
          {.share = 2},
          {.share = 2}};
}

QLabel* label(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  return label;
}

}  // namespace

HomeInvalidListView::HomeInvalidListView(const RootPageChrome& chrome, DialogsPart& dialogs,
                                         PortBindings& portBindings, TodayListPart& today,
                                         QWidget* parent)
    : TitledOverlay(
          QStringLiteral("HomeInvalidListView"), kPanelSize, chrome.isDark(),
          [&dialogs] { dialogs.closeInvalidList(); }, parent),
      chrome_(chrome),
      portBindings_(portBindings),
      today_(today) {
  QVBoxLayout* layout = panelLayout();
  layout->addLayout(countsRow());

  body_ = new QStackedWidget(panel());
  // The order of these two calls sets the page numbers that showCounts() uses: 0 is the empty
  // state, 1 the rows.
  body_->addWidget(emptyState());
  body_->addWidget(rows());
  layout->addWidget(body_, 1);

  footer_ = label("InvalidListFooter", panel());
  footer_->setWordWrap(true);
  footer_->setAlignment(Qt::AlignCenter);
  layout->addWidget(footer_);

  // The bound ports are counted as the list opens, not while it stays open.
  bindCall(
      this,
      [this] {
        // Closing changes the same property, so that run stops here and leaves the last count as
        // it was.
        if (!chrome_.isOpen(RootPageChrome::Overlay::InvalidList).value()) return;
        boundPorts_ = portBindings_.boundPortCount();
        showCounts();
      },
      chrome_.isOpen(RootPageChrome::Overlay::InvalidList));
  // Only the invalid count follows the list; showCounts() writes boundPorts_ again as it was taken
  // at the opening.
  connect(&today_.invalidList(), &ObservableListBase::revisionChanged, this,
          &HomeInvalidListView::showCounts);
  bindCall(
      this,
      [this] {
        emptyPicture_->setPixmap(themeIcon(QStringLiteral("empty-tray"), chrome_.isDark().value())
                                     .pixmap(kEmptyPictureSize));
      },
      chrome_.isDark());
  // The connection above reports later changes only, so the first state is shown by hand.
  showCounts();
  retranslate();
}

// Valid only once rows() has set list_.
RowTable* HomeInvalidListView::table() const { return list_->rows(); }

// The layout is returned without a parent, and the constructor's addLayout() adopts it. Its
// widgets are already children of the panel.
QLayout* HomeInvalidListView::countsRow() {
  auto* row = new QHBoxLayout();
  row->setContentsMargins(18, 10, 18, 10);
  row->setSpacing(6);
  boundTitle_ = label("BoundPortsTitle", panel());
  boundCount_ = label("BoundPortsCount", panel());
  invalidTitle_ = label("InvalidPortsTitle", panel());
  invalidCount_ = label("InvalidPortsCount", panel());
  row->addWidget(boundTitle_);
  row->addWidget(boundCount_);
  row->addSpacing(18);
  row->addWidget(invalidTitle_);
  row->addWidget(invalidCount_);
  row->addStretch(1);
  freeAllButton_ = new QPushButton(panel());
  freeAllButton_->setObjectName(QStringLiteral("FreeAllButton"));
  freeAllButton_->setCursor(Qt::PointingHandCursor);
  connect(freeAllButton_, &QPushButton::clicked, this,
          [this] { portBindings_.freeAllPortAndRefresh(); });
  row->addWidget(freeAllButton_);
  return row;
}

// Made without a parent; the stack takes ownership when the page is added.
QWidget* HomeInvalidListView::emptyState() {
  auto* empty = new QWidget();
  empty->setObjectName(QStringLiteral("InvalidListEmpty"));
  auto* column = new QVBoxLayout(empty);
  column->addStretch(1);
  emptyPicture_ = label("InvalidListEmptyPicture", empty);
  emptyPicture_->setAlignment(Qt::AlignCenter);
  column->addWidget(emptyPicture_);
  emptyText_ = label("InvalidListEmptyText", empty);
  emptyText_->setAlignment(Qt::AlignCenter);
  column->addWidget(emptyText_);
  column->addStretch(1);
  return empty;
}

// list_ has to be assigned before table() is used below, since table() reads it. The model's last
// function returns an empty QVariant for every cell, so the contents come from invalidLineCell
// alone.
QWidget* HomeInvalidListView::rows() {
  list_ = new OverlayListTable(
      invalidLineTitles(), invalidLineWidths(),
      std::make_unique<InvalidLineTableModel>(today_.invalidList(), &invalidLineCell,
                                              [](InvalidColumn, int) { return QVariant(); }),
      chrome_.isDark());
  table()->setObjectName(QStringLiteral("InvalidLineRows"));
  connect(table(), &RowTable::controlClicked, this, &HomeInvalidListView::clickedControl);
  return list_;
}

void HomeInvalidListView::clickedControl(int row, int column) {
  // Copied, not referenced, so the entry stays whole even if the call below changes the list. The
  // row must be an index into the list as it is now.
  const TodayListModel entry = today_.invalidList().at(row);
  if (InvalidColumn(column) == InvalidColumn::Operate) {
    today_.returnIp(entry, TodayListPart::ReturnIpFrom::InvalidList);
  } else if (InvalidColumn(column) == InvalidColumn::Release) {
    // A line without a port passes on an empty string.
    portBindings_.freePortAndRefresh(entry.BindPort.value_or(QString()));
  }
}

void HomeInvalidListView::showCounts() {
  boundCount_->setText(QString::number(boundPorts_));
  const qsizetype invalid = today_.invalidList().size();
  invalidCount_->setText(QString::number(invalid));
  // With no invalid lines the stack shows page 0; with 3 it shows page 1 and the label reads "3".
  body_->setCurrentIndex(invalid == 0 ? 0 : 1);
}

void HomeInvalidListView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  TitledOverlay::changeEvent(event);
}

// Called at the end of construction and again on each language change, so a new fixed text belongs
// here and not where its label is made.
void HomeInvalidListView::retranslate() {
  titleBar()->setTitle(trKey("InvalidSocks5List"));
  boundTitle_->setText(trKey("Numberofbindports"));
  invalidTitle_->setText(trKey("Numberofinvalidports"));
  freeAllButton_->setText(trKey("Free All"));
  emptyText_->setText(trKey("No data yet"));
  footer_->setText(trKey("extracted"));
}

}  // namespace kiv::ui
