#include "pages/home/new_version_view/ispProxy_widget/ispProxy_autoProxy_filter_widget.h"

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
#include "widget/bindings.h"
#include "widget/home_search_view.h"
#include "widget/location_field.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

constexpr int kRowSpacing = 10;
constexpr int kDropDownGap = 4;
constexpr int kRangeFieldWidth = 160;
constexpr QSize kStartButtonSize{200, 36};

constexpr std::array kLevels{LocationLevel::Country, LocationLevel::State, LocationLevel::City,
                             LocationLevel::Isp, LocationLevel::Postal};

int slot(LocationLevel level) { return static_cast<int>(level); }

QHBoxLayout* rowLayout(QWidget* row) {
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kRowSpacing);
  return layout;
}

QToolButton* textButton(const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setCursor(Qt::PointingHandCursor);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setIconSize({16, 16});
  return button;
}

}  // namespace

IspproxyAutoproxyFilterWidget::IspproxyAutoproxyFilterWidget(HomePageController* controller,
                                                             QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("IspproxyAutoproxyFilterWidget"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kRowSpacing);
  layout->addWidget(buildLocationRow());
  layout->addWidget(buildExtraRow());
  layout->addWidget(buildButtonRow());
  buildDropDowns();
  bindButtons();
  setExpanded(false);
  retranslate();
}

// The drop-downs live in the host, not in the block: they go with it.
IspproxyAutoproxyFilterWidget::~IspproxyAutoproxyFilterWidget() {
  for (const QPointer<HomeSearchView>& dropDown : dropDowns_) delete dropDown.data();
}

LocationField* IspproxyAutoproxyFilterWidget::field(LocationLevel level) const {
  return fields_[slot(level)];
}

HomeSearchView* IspproxyAutoproxyFilterWidget::dropDown(LocationLevel level) const {
  return dropDowns_[slot(level)];
}

QWidget* IspproxyAutoproxyFilterWidget::buildLocationRow() {
  HomePageController* c = controller_;
  auto* row = new QWidget(this);
  auto* layout = rowLayout(row);
  layout->addWidget(makeField(LocationLevel::Country, QStringLiteral("AutoCountry"), "Country",
                              c->autoCountryController, row));
  layout->addWidget(makeField(LocationLevel::State, QStringLiteral("AutoState"), "State",
                              c->autoStateController, row));
  layout->addWidget(makeField(LocationLevel::City, QStringLiteral("AutoCity"), "City",
                              c->autoCityController, row));
  layout->addWidget(
      makeField(LocationLevel::Isp, QStringLiteral("AutoIsp"), "ISP", c->autoIspController, row));
  layout->addStretch(1);
  return row;
}

QWidget* IspproxyAutoproxyFilterWidget::buildExtraRow() {
  extraRow_ = new QWidget(this);
  extraRow_->setObjectName(QStringLiteral("AutoExtraRow"));
  auto* layout = rowLayout(extraRow_);
  layout->addWidget(makeField(LocationLevel::Postal, QStringLiteral("AutoZip"), "Zip",
                              controller_->autoZipController, extraRow_));
  startIpField_ = makeRangeField(QStringLiteral("AutoStartIpField"), true, extraRow_);
  endIpField_ = makeRangeField(QStringLiteral("AutoEndIpField"), false, extraRow_);
  layout->addWidget(startIpField_);
  auto* dash = new QLabel(QStringLiteral("-"), extraRow_);
  dash->setObjectName(QStringLiteral("RangeDash"));
  layout->addWidget(dash);
  layout->addWidget(endIpField_);
  layout->addStretch(1);
  return extraRow_;
}

QWidget* IspproxyAutoproxyFilterWidget::buildButtonRow() {
  auto* row = new QWidget(this);
  auto* layout = rowLayout(row);
  startButton_ = new QPushButton(row);
  startButton_->setObjectName(QStringLiteral("AutoProxyStartButton"));
  startButton_->setCursor(Qt::PointingHandCursor);
  startButton_->setFixedSize(kStartButtonSize);
  setStyleFlag(startButton_, "primary", true);
  clearButton_ = textButton(QStringLiteral("AutoClearFiltersButton"), row);
  expandToggle_ = textButton(QStringLiteral("AutoExpandToggle"), row);
  layout->addWidget(startButton_);
  layout->addWidget(clearButton_);
  layout->addWidget(expandToggle_);
  layout->addStretch(1);
  return row;
}

LocationField* IspproxyAutoproxyFilterWidget::makeField(LocationLevel level, const QString& name,
                                                        const char* hintKey,
                                                        TextEditingController& text,
                                                        QWidget* parent) {
  HomePageController* c = controller_;
  HomeSearchViewModel& s = *c->homeSearchViewModel;
  LocationField::Actions actions{
      .edited = [c, level](const QString& now) { c->editAutoLocation(level, now); },
      .tapped = [c, level] { c->tapLocationField(level); },
      .arrowTapped = [c, level] { c->toggleLocationDropDown(level); }};
  auto* field = new LocationField(name, hintKey,
                                  {text, s.dropDownFlag(level), s.arrowHovered(level), c->isDark},
                                  std::move(actions), parent);
  field->setFixedWidth(kFieldWidth);
  fields_[slot(level)] = field;
  return field;
}

QLineEdit* IspproxyAutoproxyFilterWidget::makeRangeField(const QString& name, bool start,
                                                         QWidget* parent) {
  HomePageController* c = controller_;
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setFixedWidth(kRangeFieldWidth);
  field->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), field));
  bindText(field, start ? c->autoStartIpController : c->autoEndIpController);
  connect(field, &QLineEdit::textEdited, this,
          [c, start](const QString& text) { c->editAutoIpRange(start, text); });
  return field;
}

void IspproxyAutoproxyFilterWidget::buildDropDowns() {
  HomePageController* c = controller_;
  HomeSearchViewModel& s = *c->homeSearchViewModel;
  const auto onSelect = [c](LocationLevel level) {
    return [c, level](int row) { c->pickAutoLocation(level, row); };
  };
  QWidget* host = dropDownHost();
  dropDowns_[slot(LocationLevel::Country)] =
      new HomeSearchView(s.autoCountryModels, c->isDark, onSelect(LocationLevel::Country), host);
  dropDowns_[slot(LocationLevel::State)] =
      new HomeSearchView(s.autoStateModels, c->isDark, onSelect(LocationLevel::State), host);
  dropDowns_[slot(LocationLevel::City)] =
      new HomeSearchView(s.autoCityModels, c->isDark, onSelect(LocationLevel::City), host);
  dropDowns_[slot(LocationLevel::Isp)] =
      new HomeSearchView(s.autoIspModels, c->isDark, onSelect(LocationLevel::Isp), host);
  dropDowns_[slot(LocationLevel::Postal)] =
      new HomeSearchView(s.autoPostalModels, c->isDark, onSelect(LocationLevel::Postal), host);
  for (const LocationLevel level : kLevels) {
    bindCall(
        dropDown(level), [this, level] { syncDropDown(level); }, s.dropDownFlag(level));
  }
}

void IspproxyAutoproxyFilterWidget::bindButtons() {
  HomePageController* c = controller_;
  connect(startButton_, &QPushButton::clicked, this, [c] { c->tapAutoProxyButton(); });
  connect(clearButton_, &QToolButton::clicked, this, [c] { c->clearAutoProxyFilters(); });
  connect(expandToggle_, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });
  QProperty<bool>& running = c->homeSearchViewModel->isAutoProxyRunning;
  bindStyleFlag(startButton_, "running", running);
  bindCall(
      startButton_,
      [this, &running] {
        startButton_->setText(trKey(running.value() ? "StopAutoProxy" : "StartAutoProxy"));
      },
      running);
  bindCall(
      this,
      [this, c] {
        const bool dark = c->isDark.value();
        clearButton_->setIcon(themeIcon(QStringLiteral("erase"), dark));
        expandToggle_->setIcon(
            themeIcon(expanded_ ? QStringLiteral("retract") : QStringLiteral("expand"), dark));
      },
      c->isDark);
}

// The hidden row keeps its values; they stay conditions of the loop.
void IspproxyAutoproxyFilterWidget::setExpanded(bool expanded) {
  expanded_ = expanded;
  extraRow_->setVisible(expanded);
  const bool dark = controller_->isDark.value();
  expandToggle_->setText(trKey(expanded ? "retract" : "expand"));
  expandToggle_->setIcon(
      themeIcon(expanded ? QStringLiteral("retract") : QStringLiteral("expand"), dark));
  placeDropDowns();
}

QWidget* IspproxyAutoproxyFilterWidget::dropDownHost() {
  return parentWidget() ? parentWidget() : this;
}

void IspproxyAutoproxyFilterWidget::syncDropDown(LocationLevel level) {
  HomeSearchView* view = dropDown(level);
  if (!view) return;
  const bool open = controller_->homeSearchViewModel->dropDownFlag(level).value();
  LocationField* anchor = field(level);
  // The zip's drop-down has nothing to stand under while its row is hidden.
  const bool shown = open && anchor->isVisibleTo(this);
  view->setVisible(shown);
  if (!shown) return;
  view->move(anchor->mapTo(view->parentWidget(), QPoint(0, anchor->height() + kDropDownGap)));
  view->raise();
}

void IspproxyAutoproxyFilterWidget::placeDropDowns() {
  for (const LocationLevel level : kLevels) syncDropDown(level);
}

void IspproxyAutoproxyFilterWidget::changeEvent(QEvent* event) {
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

void IspproxyAutoproxyFilterWidget::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  placeDropDowns();
}

void IspproxyAutoproxyFilterWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeDropDowns();
}

void IspproxyAutoproxyFilterWidget::retranslate() {
  startButton_->setText(trKey(controller_->homeSearchViewModel->isAutoProxyRunning.value()
                                  ? "StopAutoProxy"
                                  : "StartAutoProxy"));
  clearButton_->setText(trKey("Clearfilters"));
  expandToggle_->setText(trKey(expanded_ ? "retract" : "expand"));
  startIpField_->setPlaceholderText(trKey("88.88.0.0"));
  endIpField_->setPlaceholderText(trKey("88.88.255.255"));
}

}  // namespace kiv::ui
