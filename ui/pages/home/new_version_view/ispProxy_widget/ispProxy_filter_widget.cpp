/*
 * Builds the search bar in three rows, location fields, zip with IP range, and buttons, and wires
 * it to the shared view models. The texts live in the controllers of search_.lineListPicker, not
 * in the widgets, which is how several copies of the bar stay alike. Clicks go out to filter_,
 * menus_ or today_; the resulting state comes back through property bindings that set visibility,
 * icons and the minutes text. The rows must be built before bindActions and retranslate, which use
 * their widgets without checking for null.
 */
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_filter_widget.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/root_menus_part.h"
#include "pages/home/controller/today_list_part.h"
#include "pages/home/new_version_view/location_drop_downs.h"
#include "pages/home/viewmodel/isp_proxy_filter_view_model.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "utils/public_methods.h"
#include "widget/bindings.h"
#include "widget/home_search_view.h"
#include "widget/location_field.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
IspProxyFilterWidget::IspProxyFilterWidget(const RootPageChrome& chrome, RootMenusPart& menus,
                                           HomeSearchViewModel& search,
                                           IspProxyFilterViewModel& filter, TodayListPart& today,
                                           QProperty<QString>& autoRefreshText, QWidget* parent)
    : QWidget(parent),
      chrome_(chrome),
      menus_(menus),
      search_(search),
      filter_(filter),
      today_(today),
      autoRefreshText_(autoRefreshText),
      // The ISP text narrows the drop-down by name; the others search the picker.
      fields_(search, menus, chrome, QString(),
              [&search, &filter](LocationLevel level, const QString& now) {
                // The callback holds references to the view models themselves, not to this widget,
                // so both must live as long as the fields do.
                if (level == LocationLevel::Isp) {
                  filter.ispTextEdited(now);
                } else {
                  search.lineListPicker.search(level, now);
                }
              }) {
  setObjectName(QStringLiteral("IspProxyFilterWidget"));
  QVBoxLayout* layout = filterColumnLayout(this);
  layout->addWidget(buildLocationRow());
  layout->addWidget(buildRangeRow());
  layout->addWidget(buildActionRow());
  // Made after the rows, because the drop-downs find their fields through field(level), which
  // needs the fields to have been added. A picked row goes to filter_ with its level, so the same
  // row number in two drop-downs stays distinct.
  dropDowns_ = new LocationDropDowns(
      search_.lineListPicker, chrome_.isDark(),
      [&filter](LocationLevel level, int row) { filter.pickLocation(level, row); },
      [this](LocationLevel level) { return field(level); }, this,
      LocationDropDowns::Host::OwnerParent);
  bindActions();
  retranslate();
}

HomeSearchView* IspProxyFilterWidget::dropDown(LocationLevel level) const {
  return dropDowns_->view(level);
}

QWidget* IspProxyFilterWidget::buildLocationRow() {
  auto* row = new QWidget(this);
  auto* layout = filterRowLayout(row);
  // The four fields take their texts from lineListPicker; the stretch after them keeps them packed
  // at the start of the row.
  fields_.addTo(
      layout, search_.lineListPicker,
      {LocationLevel::Country, LocationLevel::State, LocationLevel::City, LocationLevel::Isp}, row);
  layout->addStretch(1);
  return row;
}

QWidget* IspProxyFilterWidget::buildRangeRow() {
  HomeSearchViewModel& s = search_;
  auto* row = new QWidget(this);
  row->setObjectName(QStringLiteral("FilterRangeRow"));
  auto* layout = filterRowLayout(row);
  // Zip is a location field like the four above, but is added by itself because it belongs to this
  // collapsible row. It still joins fields_, so field(LocationLevel::Postal) finds it.
  layout->addWidget(fields_.add(LocationLevel::Postal, s.lineListPicker.zipController, row));
  startIpField_ =
      makeRangeField(QStringLiteral("StartIpField"), s.lineListPicker.startIpController, row);
  endIpField_ = makeRangeField(QStringLiteral("EndIpField"), s.lineListPicker.endIpController, row);
  addIpRange(layout, startIpField_, endIpField_, row);
  layout->addStretch(1);
  // Collapsing the filter hides zip and the IP range together; the location row has no such
  // binding and stays.
  bindVisible(row, chrome_.isFilterExpanded());
  return row;
}

QWidget* IspProxyFilterWidget::buildActionRow() {
  auto* row = new QWidget(this);
  auto* layout = filterRowLayout(row);
  searchButton_ = new QPushButton(row);
  searchButton_->setObjectName(QStringLiteral("SearchButton"));
  searchButton_->setCursor(Qt::PointingHandCursor);
  setStyleFlag(searchButton_, "primary", true);
  clearButton_ = clearFiltersButton(QStringLiteral("ClearFiltersButton"), chrome_.isDark(), row);
  expandToggle_ = filterTextButton(QStringLiteral("ExpandToggle"), row);
  offlineCheck_ = new QCheckBox(row);
  offlineCheck_->setObjectName(QStringLiteral("ShowOfflineIpCheck"));
  offlineCheck_->setCursor(Qt::PointingHandCursor);
  refreshButton_ = filterTextButton(QStringLiteral("RefreshButton"), row);
  gearButton_ = filterTextButton(QStringLiteral("AutoRefreshGear"), row);
  // The gear shows no text, and retranslate gives it none; its icon is set in bindActions.
  gearButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  gearButton_->setIconSize({18, 18});

  layout->addWidget(searchButton_);
  layout->addWidget(clearButton_);
  layout->addWidget(expandToggle_);
  // The stretch splits the row: search, clear and expand before it, the offline check and the
  // refresh controls after it.
  layout->addStretch(1);
  layout->addWidget(offlineCheck_);
  layout->addWidget(refreshButton_);
  layout->addWidget(gearButton_);
  layout->addWidget(buildAutoRefreshBox());
  return row;
}

// Label, minutes button and unit are separate widgets because their texts change for different
// reasons: the label and unit with the language, the button with autoRefreshText_. The gear button
// shows and hides the box as a whole.
QWidget* IspProxyFilterWidget::buildAutoRefreshBox() {
  auto* box = new QWidget(this);
  box->setObjectName(QStringLiteral("AutoRefreshBox"));
  auto* layout = filterRowLayout(box);
  layout->setSpacing(6);
  autoRefreshLabel_ = new QLabel(box);
  autoRefreshButton_ = filterTextButton(QStringLiteral("AutoRefreshButton"), box);
  // The arrow after the minutes.
  autoRefreshButton_->setLayoutDirection(Qt::RightToLeft);
  minutesLabel_ = new QLabel(box);
  minutesLabel_->setObjectName(QStringLiteral("AutoRefreshUnit"));
  layout->addWidget(autoRefreshLabel_);
  layout->addWidget(autoRefreshButton_);
  layout->addWidget(minutesLabel_);
  bindVisible(box, chrome_.showAutoRefreshBox());
  return box;
}

// A fourth digit in a row becomes the dot that ends the group.
QLineEdit* IspProxyFilterWidget::makeRangeField(const QString& name, TextEditingController& text,
                                                QWidget* parent) {
  QLineEdit* field = ipRangeField(name, text, parent);
  // textEdited fires for the user's typing and not for setText, so a correction written back to
  // the field does not come round again through this connection. The slot reads the controller,
  // not the signal's argument, and so relies on the controller already holding the edit.
  connect(field, &QLineEdit::textEdited, this, [&text] { correctInputIp(text.text(), text); });
  return field;
}

void IspProxyFilterWidget::bindActions() {
  // The lambdas capture plain pointers to the view models. Passing this as the connection's
  // context ends the connections when the bar is destroyed, while the view models live on.
  IspProxyFilterViewModel* filter = &filter_;
  RootMenusPart* menus = &menus_;
  connect(searchButton_, &QPushButton::clicked, this, [filter] { filter->search(); });
  connect(clearButton_, &QToolButton::clicked, this, [filter] { filter->clearFilters(); });
  connect(refreshButton_, &QToolButton::clicked, this, [filter] { filter->refresh(); });
  connect(expandToggle_, &QToolButton::clicked, this, [menus] { menus->toggleFilterExpanded(); });
  connect(gearButton_, &QToolButton::clicked, this, [menus] { menus->toggleAutoRefreshBox(); });
  connect(autoRefreshButton_, &QToolButton::clicked, this, [menus] { menus->showAutoRef(); });
  // clicked comes from the user and not from setChecked, so the binding below can set the box from
  // showOfflineIp without calling setShowOffline again.
  connect(offlineCheck_, &QCheckBox::clicked, this,
          [today = &today_](bool checked) { today->setShowOffline(checked); });
  bindChecked(offlineCheck_, today_.showOfflineIp());
  // The offline choice concerns today's list, so the box shows on that tab alone, though each copy
  // of the bar has one.
  bindVisible(offlineCheck_, chrome_.isTodayTab());
  const RootPageChrome* c = &chrome_;
  const QProperty<bool>& autoRefreshMenu = c->isOpen(RootPageChrome::Menu::AutoRefresh);

  // One callback redraws the four icon buttons for a change in any of the properties listed at its
  // end. A property newly read inside must be added to that list too, or its change would leave an
  // old icon standing.
  bindCall(
      this,
      [this, c, &autoRefreshMenu] {
        const bool dark = c->isDark().value();
        showExpandToggle(expandToggle_, c->isFilterExpanded().value(), dark);
        refreshButton_->setIcon(themeIcon(QStringLiteral("refresh"), dark));
        // The accent colour marks the gear while its box is open, so its state can be read without
        // text.
        gearButton_->setIcon(themeIcon(
            QStringLiteral("gear"), dark,
            c->showAutoRefreshBox().value() ? ThemeColor::Accent : ThemeColor::TextSecondary));
        // The chevron follows the menu's own open state, not the click, so it also turns back when
        // the menu closes by other means.
        autoRefreshButton_->setIcon(themeIcon(
            autoRefreshMenu.value() ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
            dark));
      },
      c->isDark(), c->isFilterExpanded(), c->showAutoRefreshBox(), autoRefreshMenu);
  // The minutes are kept apart from the icons above, so a new interval touches just this text.
  bindCall(
      autoRefreshButton_, [this] { autoRefreshButton_->setText(autoRefreshText_.value()); },
      autoRefreshText_);
}

void IspProxyFilterWidget::changeEvent(QEvent* event) {
  // The base class still gets the event afterwards, whatever its type.
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void IspProxyFilterWidget::retranslate() {
  searchButton_->setText(trKey("Search"));
  clearButton_->setText(trKey("Clearfilters"));
  // The toggle depends on the expanded state and the theme as well as the language, so the current
  // values of both are passed again.
  showExpandToggle(expandToggle_, chrome_.isFilterExpanded().value(), chrome_.isDark().value());
  offlineCheck_->setText(trKey("Show Offline IP"));
  refreshButton_->setText(trKey("Refresh"));
  autoRefreshLabel_->setText(trKey("Auto Refresh"));
  minutesLabel_->setText(trKey("(min)"));
  retranslateIpRange(startIpField_, endIpField_);
}

}  // namespace kiv::ui
