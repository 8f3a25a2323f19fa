#include "pages/home/new_version_view/ispProxy_widget/ispProxy_autoProxy_filter_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/auto_proxy_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/new_version_view/location_drop_downs.h"
#include "widget/bindings.h"
#include "widget/location_field.h"

namespace kiv::ui {
namespace {

constexpr QSize kStartButtonSize{200, 36};

}  // namespace

IspproxyAutoproxyFilterWidget::IspproxyAutoproxyFilterWidget(HomePageController* controller,
                                                             QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      fields_(controller, QStringLiteral("Auto"),
              [controller](LocationLevel level, const QString& now) {
                controller->autoProxy->editAutoLocation(level, now);
              }) {
  setObjectName(QStringLiteral("IspproxyAutoproxyFilterWidget"));
  QVBoxLayout* layout = filterColumnLayout(this);
  layout->addWidget(buildLocationRow());
  layout->addWidget(buildExtraRow());
  layout->addWidget(buildButtonRow());
  buildDropDowns();
  // Also collapses the block, now and at every theme change.
  bindButtons();
  retranslate();
}

HomeSearchView* IspproxyAutoproxyFilterWidget::dropDown(LocationLevel level) const {
  return dropDowns_->view(level);
}

QWidget* IspproxyAutoproxyFilterWidget::buildLocationRow() {
  HomePageController* c = controller_;
  auto* row = new QWidget(this);
  auto* layout = filterRowLayout(row);
  layout->addWidget(fields_.add(LocationLevel::Country,
                                c->homeSearchViewModel->autoPicker.countryController, row));
  layout->addWidget(
      fields_.add(LocationLevel::State, c->homeSearchViewModel->autoPicker.stateController, row));
  layout->addWidget(
      fields_.add(LocationLevel::City, c->homeSearchViewModel->autoPicker.cityController, row));
  layout->addWidget(
      fields_.add(LocationLevel::Isp, c->homeSearchViewModel->autoPicker.ispController, row));
  layout->addStretch(1);
  return row;
}

QWidget* IspproxyAutoproxyFilterWidget::buildExtraRow() {
  extraRow_ = new QWidget(this);
  extraRow_->setObjectName(QStringLiteral("AutoExtraRow"));
  auto* layout = filterRowLayout(extraRow_);
  layout->addWidget(fields_.add(LocationLevel::Postal,
                                controller_->homeSearchViewModel->autoPicker.zipController,
                                extraRow_));
  startIpField_ = makeRangeField(QStringLiteral("AutoStartIpField"), true, extraRow_);
  endIpField_ = makeRangeField(QStringLiteral("AutoEndIpField"), false, extraRow_);
  addIpRange(layout, startIpField_, endIpField_, extraRow_);
  layout->addStretch(1);
  return extraRow_;
}

QWidget* IspproxyAutoproxyFilterWidget::buildButtonRow() {
  auto* row = new QWidget(this);
  auto* layout = filterRowLayout(row);
  startButton_ = new QPushButton(row);
  startButton_->setObjectName(QStringLiteral("AutoProxyStartButton"));
  startButton_->setCursor(Qt::PointingHandCursor);
  startButton_->setFixedSize(kStartButtonSize);
  setStyleFlag(startButton_, "primary", true);
  clearButton_ =
      clearFiltersButton(QStringLiteral("AutoClearFiltersButton"), controller_->chrome.isDark, row);
  expandToggle_ = filterTextButton(QStringLiteral("AutoExpandToggle"), row);
  layout->addWidget(startButton_);
  layout->addWidget(clearButton_);
  layout->addWidget(expandToggle_);
  layout->addStretch(1);
  return row;
}

QLineEdit* IspproxyAutoproxyFilterWidget::makeRangeField(const QString& name, bool start,
                                                         QWidget* parent) {
  HomePageController* c = controller_;
  QLineEdit* field = ipRangeField(name,
                                  start ? c->homeSearchViewModel->autoPicker.startIpController
                                        : c->homeSearchViewModel->autoPicker.endIpController,
                                  parent);
  connect(field, &QLineEdit::textEdited, this,
          [c, start](const QString& text) { c->autoProxy->editAutoIpRange(start, text); });
  return field;
}

void IspproxyAutoproxyFilterWidget::buildDropDowns() {
  HomePageController* c = controller_;
  dropDowns_ = new LocationDropDowns(
      c->homeSearchViewModel->autoPicker, c->chrome.isDark,
      [c](LocationLevel level, int row) { c->autoProxy->pickAutoLocation(level, row); },
      [this](LocationLevel level) -> LocationField* {
        // The zip's drop-down has nothing to stand under while its row is hidden.
        LocationField* anchor = field(level);
        return anchor->isVisibleTo(this) ? anchor : nullptr;
      },
      this, LocationDropDowns::Host::OwnerParent);
}

void IspproxyAutoproxyFilterWidget::bindButtons() {
  HomePageController* c = controller_;
  connect(startButton_, &QPushButton::clicked, this, [c] { c->autoProxy->tapAutoProxyButton(); });
  connect(clearButton_, &QToolButton::clicked, this,
          [c] { c->autoProxy->clearAutoProxyFilters(); });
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
      this, [this] { setExpanded(false); }, c->chrome.isDark);
}

// The hidden row keeps its values; they stay conditions of the loop.
void IspproxyAutoproxyFilterWidget::setExpanded(bool expanded) {
  expanded_ = expanded;
  extraRow_->setVisible(expanded);
  showExpandToggle(expandToggle_, expanded, controller_->chrome.isDark.value());
  dropDowns_->place();
}

void IspproxyAutoproxyFilterWidget::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) setExpanded(false);
  QWidget::showEvent(event);
}

void IspproxyAutoproxyFilterWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void IspproxyAutoproxyFilterWidget::retranslate() {
  startButton_->setText(trKey(controller_->homeSearchViewModel->isAutoProxyRunning.value()
                                  ? "StopAutoProxy"
                                  : "StartAutoProxy"));
  clearButton_->setText(trKey("Clearfilters"));
  showExpandToggle(expandToggle_, expanded_, controller_->chrome.isDark.value());
  retranslateIpRange(startIpField_, endIpField_);
}

}  // namespace kiv::ui
