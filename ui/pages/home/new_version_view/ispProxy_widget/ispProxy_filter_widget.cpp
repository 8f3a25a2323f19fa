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
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/root_menus_part.h"
#include "pages/home/controller/today_list_part.h"
#include "pages/home/new_version_view/location_drop_downs.h"
#include "utils/public_methods.h"
#include "widget/bindings.h"
#include "widget/home_search_view.h"
#include "widget/location_field.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

// The ISP text narrows the drop-down by name; the others search the picker.
void editLocation(HomePageController* c, LocationLevel level, const QString& now) {
  if (level == LocationLevel::Isp) {
    c->ispProxyFilterViewModel->ispTextEdited(*c, now);
  } else {
    c->homeSearchViewModel->lineListPicker.search(level, now);
  }
}

}  // namespace

IspProxyFilterWidget::IspProxyFilterWidget(HomePageController* controller, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      fields_(*controller->homeSearchViewModel, *controller->menus, controller->chrome, QString(),
              [controller](LocationLevel level, const QString& now) {
                editLocation(controller, level, now);
              }) {
  setObjectName(QStringLiteral("IspProxyFilterWidget"));
  QVBoxLayout* layout = filterColumnLayout(this);
  layout->addWidget(buildLocationRow());
  layout->addWidget(buildRangeRow());
  layout->addWidget(buildActionRow());
  dropDowns_ = new LocationDropDowns(
      controller_->homeSearchViewModel->lineListPicker, controller_->chrome.isDark,
      [c = controller_](LocationLevel level, int row) {
        c->ispProxyFilterViewModel->pickLocation(*c, level, row);
      },
      [this](LocationLevel level) { return field(level); }, this,
      LocationDropDowns::Host::OwnerParent);
  bindActions();
  retranslate();
}

HomeSearchView* IspProxyFilterWidget::dropDown(LocationLevel level) const {
  return dropDowns_->view(level);
}

QWidget* IspProxyFilterWidget::buildLocationRow() {
  HomeSearchViewModel& s = *controller_->homeSearchViewModel;
  auto* row = new QWidget(this);
  auto* layout = filterRowLayout(row);
  layout->addWidget(fields_.add(LocationLevel::Country, s.lineListPicker.countryController, row));
  layout->addWidget(fields_.add(LocationLevel::State, s.lineListPicker.stateController, row));
  layout->addWidget(fields_.add(LocationLevel::City, s.lineListPicker.cityController, row));
  layout->addWidget(fields_.add(LocationLevel::Isp, s.lineListPicker.ispController, row));
  layout->addStretch(1);
  return row;
}

QWidget* IspProxyFilterWidget::buildRangeRow() {
  HomeSearchViewModel& s = *controller_->homeSearchViewModel;
  auto* row = new QWidget(this);
  row->setObjectName(QStringLiteral("FilterRangeRow"));
  auto* layout = filterRowLayout(row);
  layout->addWidget(fields_.add(LocationLevel::Postal, s.lineListPicker.zipController, row));
  startIpField_ =
      makeRangeField(QStringLiteral("StartIpField"), s.lineListPicker.startIpController, row);
  endIpField_ = makeRangeField(QStringLiteral("EndIpField"), s.lineListPicker.endIpController, row);
  addIpRange(layout, startIpField_, endIpField_, row);
  layout->addStretch(1);
  bindVisible(row, controller_->chrome.isFilterExpanded);
  return row;
}

QWidget* IspProxyFilterWidget::buildActionRow() {
  auto* row = new QWidget(this);
  auto* layout = filterRowLayout(row);
  searchButton_ = new QPushButton(row);
  searchButton_->setObjectName(QStringLiteral("SearchButton"));
  searchButton_->setCursor(Qt::PointingHandCursor);
  setStyleFlag(searchButton_, "primary", true);
  clearButton_ =
      clearFiltersButton(QStringLiteral("ClearFiltersButton"), controller_->chrome.isDark, row);
  expandToggle_ = filterTextButton(QStringLiteral("ExpandToggle"), row);
  offlineCheck_ = new QCheckBox(row);
  offlineCheck_->setObjectName(QStringLiteral("ShowOfflineIpCheck"));
  offlineCheck_->setCursor(Qt::PointingHandCursor);
  refreshButton_ = filterTextButton(QStringLiteral("RefreshButton"), row);
  gearButton_ = filterTextButton(QStringLiteral("AutoRefreshGear"), row);
  gearButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  gearButton_->setIconSize({18, 18});

  layout->addWidget(searchButton_);
  layout->addWidget(clearButton_);
  layout->addWidget(expandToggle_);
  layout->addStretch(1);
  layout->addWidget(offlineCheck_);
  layout->addWidget(refreshButton_);
  layout->addWidget(gearButton_);
  layout->addWidget(buildAutoRefreshBox());
  return row;
}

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
  bindVisible(box, controller_->chrome.showAutoRefreshBox);
  return box;
}

// A fourth digit in a row becomes the dot that ends the group.
QLineEdit* IspProxyFilterWidget::makeRangeField(const QString& name, TextEditingController& text,
                                                QWidget* parent) {
  QLineEdit* field = ipRangeField(name, text, parent);
  connect(field, &QLineEdit::textEdited, this, [&text] { correctInputIp(text.text(), text); });
  return field;
}

void IspProxyFilterWidget::bindActions() {
  HomePageController* c = controller_;
  connect(searchButton_, &QPushButton::clicked, this,
          [c] { c->ispProxyFilterViewModel->search(*c); });
  connect(clearButton_, &QToolButton::clicked, this,
          [c] { c->ispProxyFilterViewModel->clearFilters(*c); });
  connect(refreshButton_, &QToolButton::clicked, this,
          [c] { c->ispProxyFilterViewModel->refresh(*c); });
  connect(expandToggle_, &QToolButton::clicked, this, [c] { c->menus->toggleFilterExpanded(); });
  connect(gearButton_, &QToolButton::clicked, this, [c] { c->menus->toggleAutoRefreshBox(); });
  connect(autoRefreshButton_, &QToolButton::clicked, this, [c] { c->menus->showAutoRef(); });
  connect(offlineCheck_, &QCheckBox::clicked, this,
          [c](bool checked) { c->today->showOfflineIp = checked; });
  bindChecked(offlineCheck_, c->today->showOfflineIp);
  bindVisible(offlineCheck_, c->chrome.isTodayTab);

  bindCall(
      this,
      [this, c] {
        const bool dark = c->chrome.isDark.value();
        showExpandToggle(expandToggle_, c->chrome.isFilterExpanded.value(), dark);
        refreshButton_->setIcon(themeIcon(QStringLiteral("refresh"), dark));
        gearButton_->setIcon(themeIcon(
            QStringLiteral("gear"), dark,
            c->chrome.showAutoRefreshBox.value() ? ThemeColor::Accent : ThemeColor::TextSecondary));
        autoRefreshButton_->setIcon(themeIcon(c->chrome.showAutoRefreshMenu.value()
                                                  ? QStringLiteral("chevron-up")
                                                  : QStringLiteral("chevron-down"),
                                              dark));
      },
      c->chrome.isDark, c->chrome.isFilterExpanded, c->chrome.showAutoRefreshBox,
      c->chrome.showAutoRefreshMenu);
  bindCall(
      autoRefreshButton_, [this, c] { autoRefreshButton_->setText(c->autoRefreshText.value()); },
      c->autoRefreshText);
}

void IspProxyFilterWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void IspProxyFilterWidget::retranslate() {
  searchButton_->setText(trKey("Search"));
  clearButton_->setText(trKey("Clearfilters"));
  showExpandToggle(expandToggle_, controller_->chrome.isFilterExpanded.value(),
                   controller_->chrome.isDark.value());
  offlineCheck_->setText(trKey("Show Offline IP"));
  refreshButton_->setText(trKey("Refresh"));
  autoRefreshLabel_->setText(trKey("Auto Refresh"));
  minutesLabel_->setText(trKey("(min)"));
  retranslateIpRange(startIpField_, endIpField_);
}

}  // namespace kiv::ui
