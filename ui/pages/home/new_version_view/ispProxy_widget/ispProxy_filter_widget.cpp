#include "pages/home/new_version_view/ispProxy_widget/ispProxy_filter_widget.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/home_page_controller.h"
#include "utils/public_methods.h"
#include "widget/bindings.h"
#include "widget/home_search_view.h"
#include "widget/location_field.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

constexpr int kRowSpacing = 10;
constexpr int kRangeFieldWidth = 160;
constexpr int kDropDownGap = 4;

constexpr std::array kLevels{LocationLevel::Country, LocationLevel::State, LocationLevel::City,
                             LocationLevel::Isp, LocationLevel::Postal};

int slot(LocationLevel level) { return static_cast<int>(level); }

QToolButton* textButton(const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setCursor(Qt::PointingHandCursor);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setIconSize({16, 16});
  return button;
}

QHBoxLayout* rowLayout(QWidget* row) {
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kRowSpacing);
  return layout;
}

}  // namespace

IspProxyFilterWidget::IspProxyFilterWidget(HomePageController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("IspProxyFilterWidget"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kRowSpacing);
  layout->addWidget(buildLocationRow());
  layout->addWidget(buildRangeRow());
  layout->addWidget(buildActionRow());
  buildDropDowns();
  bindActions();
  retranslate();
}

// The drop-downs live in the host, not in the bar: they go with it.
IspProxyFilterWidget::~IspProxyFilterWidget() {
  for (const QPointer<HomeSearchView>& dropDown : dropDowns_) delete dropDown.data();
}

LocationField* IspProxyFilterWidget::field(LocationLevel level) const {
  return fields_[slot(level)];
}

HomeSearchView* IspProxyFilterWidget::dropDown(LocationLevel level) const {
  return dropDowns_[slot(level)];
}

QWidget* IspProxyFilterWidget::buildLocationRow() {
  HomeSearchViewModel& s = *controller_->homeSearchViewModel;
  auto* row = new QWidget(this);
  auto* layout = rowLayout(row);
  layout->addWidget(makeField(LocationLevel::Country, QStringLiteral("Country"), "Country",
                              s.countryController, row));
  layout->addWidget(
      makeField(LocationLevel::State, QStringLiteral("State"), "State", s.stateController, row));
  layout->addWidget(
      makeField(LocationLevel::City, QStringLiteral("City"), "City", s.cityController, row));
  layout->addWidget(
      makeField(LocationLevel::Isp, QStringLiteral("Isp"), "ISP", s.ispController, row));
  layout->addStretch(1);
  return row;
}

QWidget* IspProxyFilterWidget::buildRangeRow() {
  HomeSearchViewModel& s = *controller_->homeSearchViewModel;
  auto* row = new QWidget(this);
  row->setObjectName(QStringLiteral("FilterRangeRow"));
  auto* layout = rowLayout(row);
  layout->addWidget(
      makeField(LocationLevel::Postal, QStringLiteral("Zip"), "Zip", s.zipController, row));
  startIpField_ = makeRangeField(QStringLiteral("StartIpField"), s.startIpController, row);
  endIpField_ = makeRangeField(QStringLiteral("EndIpField"), s.endIpController, row);
  layout->addWidget(startIpField_);
  auto* dash = new QLabel(QStringLiteral("-"), row);
  dash->setObjectName(QStringLiteral("RangeDash"));
  layout->addWidget(dash);
  layout->addWidget(endIpField_);
  layout->addStretch(1);
  bindVisible(row, controller_->isFilterExpanded);
  return row;
}

QWidget* IspProxyFilterWidget::buildActionRow() {
  auto* row = new QWidget(this);
  auto* layout = rowLayout(row);
  searchButton_ = new QPushButton(row);
  searchButton_->setObjectName(QStringLiteral("SearchButton"));
  searchButton_->setCursor(Qt::PointingHandCursor);
  setStyleFlag(searchButton_, "primary", true);
  clearButton_ = textButton(QStringLiteral("ClearFiltersButton"), row);
  expandToggle_ = textButton(QStringLiteral("ExpandToggle"), row);
  offlineCheck_ = new QCheckBox(row);
  offlineCheck_->setObjectName(QStringLiteral("ShowOfflineIpCheck"));
  offlineCheck_->setCursor(Qt::PointingHandCursor);
  refreshButton_ = textButton(QStringLiteral("RefreshButton"), row);
  gearButton_ = textButton(QStringLiteral("AutoRefreshGear"), row);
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
  auto* layout = rowLayout(box);
  layout->setSpacing(6);
  autoRefreshLabel_ = new QLabel(box);
  autoRefreshButton_ = textButton(QStringLiteral("AutoRefreshButton"), box);
  // The arrow after the minutes.
  autoRefreshButton_->setLayoutDirection(Qt::RightToLeft);
  minutesLabel_ = new QLabel(box);
  minutesLabel_->setObjectName(QStringLiteral("AutoRefreshUnit"));
  layout->addWidget(autoRefreshLabel_);
  layout->addWidget(autoRefreshButton_);
  layout->addWidget(minutesLabel_);
  bindVisible(box, controller_->showAutoRefreshBox);
  return box;
}

LocationField* IspProxyFilterWidget::makeField(LocationLevel level, const QString& name,
                                               const char* hintKey, TextEditingController& text,
                                               QWidget* parent) {
  HomePageController* c = controller_;
  HomeSearchViewModel& s = *c->homeSearchViewModel;
  LocationField::Actions actions{
      .edited = [&s, level](const QString& now) { s.search(LocationPicker::LineList, level, now); },
      .tapped = [c, level] { c->tapLocationField(level); },
      .arrowTapped = [c, level] { c->toggleLocationDropDown(level); }};
  if (level == LocationLevel::Isp) {
    actions.edited = [c](const QString& now) {
      c->ispProxyFilterViewModel->ispTextEdited(*c, now);
    };
  }
  auto* field = new LocationField(name, hintKey,
                                  {text, s.dropDownFlag(level), s.arrowHovered(level), c->isDark},
                                  std::move(actions), parent);
  field->setFixedWidth(kFieldWidth);
  fields_[slot(level)] = field;
  return field;
}

// Digits and dots only; a fourth digit in a row becomes the dot that ends
// the group.
QLineEdit* IspProxyFilterWidget::makeRangeField(const QString& name, TextEditingController& text,
                                                QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setFixedWidth(kRangeFieldWidth);
  field->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), field));
  bindText(field, text);
  connect(field, &QLineEdit::textEdited, this, [&text] { correctInputIp(text.text(), text); });
  return field;
}

void IspProxyFilterWidget::buildDropDowns() {
  HomePageController* c = controller_;
  HomeSearchViewModel& s = *c->homeSearchViewModel;
  const auto onSelect = [c](LocationLevel level) {
    return [c, level](int row) { c->ispProxyFilterViewModel->pickLocation(*c, level, row); };
  };
  QWidget* host = dropDownHost();
  dropDowns_[slot(LocationLevel::Country)] =
      new HomeSearchView(s.countryModels, c->isDark, onSelect(LocationLevel::Country), host);
  dropDowns_[slot(LocationLevel::State)] =
      new HomeSearchView(s.stateModels, c->isDark, onSelect(LocationLevel::State), host);
  dropDowns_[slot(LocationLevel::City)] =
      new HomeSearchView(s.cityModels, c->isDark, onSelect(LocationLevel::City), host);
  dropDowns_[slot(LocationLevel::Isp)] =
      new HomeSearchView(s.ispModels, c->isDark, onSelect(LocationLevel::Isp), host);
  dropDowns_[slot(LocationLevel::Postal)] =
      new HomeSearchView(s.postalModels, c->isDark, onSelect(LocationLevel::Postal), host);
  for (const LocationLevel level : kLevels) {
    bindCall(
        dropDown(level), [this, level] { syncDropDown(level); }, s.dropDownFlag(level));
  }
}

void IspProxyFilterWidget::bindActions() {
  HomePageController* c = controller_;
  connect(searchButton_, &QPushButton::clicked, this,
          [c] { c->ispProxyFilterViewModel->search(*c); });
  connect(clearButton_, &QToolButton::clicked, this,
          [c] { c->ispProxyFilterViewModel->clearFilters(*c); });
  connect(refreshButton_, &QToolButton::clicked, this,
          [c] { c->ispProxyFilterViewModel->refresh(*c); });
  connect(expandToggle_, &QToolButton::clicked, this, [c] { c->toggleFilterExpanded(); });
  connect(gearButton_, &QToolButton::clicked, this, [c] { c->toggleAutoRefreshBox(); });
  connect(autoRefreshButton_, &QToolButton::clicked, this, [c] { c->showAutoRef(); });
  connect(offlineCheck_, &QCheckBox::clicked, this,
          [c](bool checked) { c->showOfflineIp = checked; });
  bindChecked(offlineCheck_, c->showOfflineIp);
  bindVisible(offlineCheck_, c->isTodayTab);

  bindCall(
      this,
      [this, c] {
        const bool dark = c->isDark.value();
        const bool expanded = c->isFilterExpanded.value();
        expandToggle_->setText(trKey(expanded ? "retract" : "expand"));
        expandToggle_->setIcon(
            themeIcon(expanded ? QStringLiteral("retract") : QStringLiteral("expand"), dark));
        clearButton_->setIcon(themeIcon(QStringLiteral("erase"), dark));
        refreshButton_->setIcon(themeIcon(QStringLiteral("refresh"), dark));
        gearButton_->setIcon(themeIcon(
            QStringLiteral("gear"), dark,
            c->showAutoRefreshBox.value() ? ThemeColor::Accent : ThemeColor::TextSecondary));
        autoRefreshButton_->setIcon(themeIcon(c->showAutoRefreshMenu.value()
                                                  ? QStringLiteral("chevron-up")
                                                  : QStringLiteral("chevron-down"),
                                              dark));
      },
      c->isDark, c->isFilterExpanded, c->showAutoRefreshBox, c->showAutoRefreshMenu);
  bindCall(
      autoRefreshButton_, [this, c] { autoRefreshButton_->setText(c->autoRefreshText.value()); },
      c->autoRefreshText);
}

QWidget* IspProxyFilterWidget::dropDownHost() { return parentWidget() ? parentWidget() : this; }

void IspProxyFilterWidget::syncDropDown(LocationLevel level) {
  HomeSearchView* view = dropDown(level);
  if (!view) return;
  const bool open = controller_->homeSearchViewModel->dropDownFlag(level).value();
  view->setVisible(open);
  if (!open) return;
  LocationField* anchor = field(level);
  view->move(anchor->mapTo(view->parentWidget(), QPoint(0, anchor->height() + kDropDownGap)));
  view->raise();
}

void IspProxyFilterWidget::placeDropDowns() {
  for (const LocationLevel level : kLevels) syncDropDown(level);
}

void IspProxyFilterWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  if (event->type() == QEvent::ParentChange) {
    QWidget* host = dropDownHost();
    for (const QPointer<HomeSearchView>& view : dropDowns_) {
      if (view && view->parentWidget() != host) view->setParent(host);
    }
    placeDropDowns();
  }
  QWidget::changeEvent(event);
}

void IspProxyFilterWidget::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  placeDropDowns();
}

void IspProxyFilterWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeDropDowns();
}

void IspProxyFilterWidget::retranslate() {
  searchButton_->setText(trKey("Search"));
  clearButton_->setText(trKey("Clearfilters"));
  expandToggle_->setText(trKey(controller_->isFilterExpanded.value() ? "retract" : "expand"));
  offlineCheck_->setText(trKey("Show Offline IP"));
  refreshButton_->setText(trKey("Refresh"));
  autoRefreshLabel_->setText(trKey("Auto Refresh"));
  minutesLabel_->setText(trKey("(min)"));
  startIpField_->setPlaceholderText(trKey("88.88.0.0"));
  endIpField_->setPlaceholderText(trKey("88.88.255.255"));
}

}  // namespace kiv::ui
