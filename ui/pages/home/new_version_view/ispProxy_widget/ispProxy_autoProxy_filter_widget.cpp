/*
 * Turns typing, picks and button presses in the conditions block into calls on AutoProxyPart, and
 * shows the running flag in the start button. The rows are built first, then the drop-downs, the
 * bindings and the texts, since the later steps use widgets made by the earlier ones. The second
 * row is shown or hidden in setExpanded alone, which the toggle, a theme change and a new showing
 * of the block all go through. A language change sets the texts again through retranslate.
 */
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
#include "pages/home/new_version_view/location_drop_downs.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "widget/bindings.h"
#include "widget/location_field.h"

namespace kiv::ui {
namespace {

constexpr QSize kStartButtonSize{200, 36};

}  // namespace

IspproxyAutoproxyFilterWidget::IspproxyAutoproxyFilterWidget(const RootPageChrome& chrome,
                                                             AutoProxyPart& autoProxy,
                                                             HomeSearchViewModel& search,
                                                             RootMenusPart& menus, QWidget* parent)
    : QWidget(parent),
      chrome_(chrome),
      autoProxy_(autoProxy),
      search_(search),
      fields_(search, menus, chrome, QStringLiteral("Auto"),
              [&autoProxy](LocationLevel level, const QString& now) {
                // The lambda captures the constructor's reference parameter, which stays bound to
                // the part itself, so the call remains valid after the constructor returns for as
                // long as the part lives.
                autoProxy.editAutoLocation(level, now);
              }) {
  setObjectName(QStringLiteral("IspproxyAutoproxyFilterWidget"));
  QVBoxLayout* layout = filterColumnLayout(this);
  layout->addWidget(buildLocationRow());
  layout->addWidget(buildExtraRow());
  layout->addWidget(buildButtonRow());
  // Has to come before bindButtons, whose first setExpanded already places the drop-downs.
  buildDropDowns();
  // Also collapses the block, now and at every theme change.
  bindButtons();
  retranslate();
}

HomeSearchView* IspproxyAutoproxyFilterWidget::dropDown(LocationLevel level) const {
  return dropDowns_->view(level);
}

QWidget* IspproxyAutoproxyFilterWidget::buildLocationRow() {
  auto* row = new QWidget(this);
  auto* layout = filterRowLayout(row);
  fields_.addTo(
      layout, search_.autoPicker,
      {LocationLevel::Country, LocationLevel::State, LocationLevel::City, LocationLevel::Isp}, row);
  layout->addStretch(1);
  return row;
}

// The zip and the IP range share one parent widget, so hiding that widget hides them together and
// leaves their texts untouched.
QWidget* IspproxyAutoproxyFilterWidget::buildExtraRow() {
  extraRow_ = new QWidget(this);
  extraRow_->setObjectName(QStringLiteral("AutoExtraRow"));
  auto* layout = filterRowLayout(extraRow_);
  layout->addWidget(
      fields_.add(LocationLevel::Postal, search_.autoPicker.zipController, extraRow_));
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
      clearFiltersButton(QStringLiteral("AutoClearFiltersButton"), chrome_.isDark(), row);
  expandToggle_ = filterTextButton(QStringLiteral("AutoExpandToggle"), row);
  layout->addWidget(startButton_);
  layout->addWidget(clearButton_);
  layout->addWidget(expandToggle_);
  layout->addStretch(1);
  return row;
}

QLineEdit* IspproxyAutoproxyFilterWidget::makeRangeField(const QString& name, bool start,
                                                         QWidget* parent) {
  QLineEdit* field = ipRangeField(
      name, start ? search_.autoPicker.startIpController : search_.autoPicker.endIpController,
      parent);
  // QLineEdit sends textEdited for the user's typing but not for setText, so a text set by code is
  // not reported back as an edit.
  connect(field, &QLineEdit::textEdited, this,
          [this, start](const QString& text) { autoProxy_.editAutoIpRange(start, text); });
  return field;
}

void IspproxyAutoproxyFilterWidget::buildDropDowns() {
  dropDowns_ = new LocationDropDowns(
      search_.autoPicker, chrome_.isDark(),
      [this](LocationLevel level, int row) { autoProxy_.pickAutoLocation(level, row); },
      [this](LocationLevel level) -> LocationField* {
        // The zip's drop-down has nothing to stand under while its row is hidden.
        LocationField* anchor = field(level);
        // isVisibleTo asks whether the field would show if this block were shown. The fields of
        // the first row therefore count as visible even while the whole tab is hidden, and only
        // the zip in a collapsed row gives null.
        return anchor->isVisibleTo(this) ? anchor : nullptr;
      },
      this, LocationDropDowns::Host::OwnerParent);
}

void IspproxyAutoproxyFilterWidget::bindButtons() {
  connect(startButton_, &QPushButton::clicked, this, [this] { autoProxy_.tapAutoProxyButton(); });
  connect(clearButton_, &QToolButton::clicked, this,
          [this] { autoProxy_.clearAutoProxyFilters(); });
  connect(expandToggle_, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });
  // The lambda below keeps a reference to this property, not a copy of its value, so it reads the
  // current state each time. The auto-proxy part has to outlive the button.
  const QProperty<bool>& running = autoProxy_.isAutoProxyRunning();
  bindStyleFlag(startButton_, "running", running);
  bindCall(
      startButton_,
      [this, &running] {
        startButton_->setText(trKey(running.value() ? "StopAutoProxy" : "StartAutoProxy"));
      },
      running);
  // The dark flag is only the trigger here: a theme change collapses the block even if the user
  // had expanded it.
  bindCall(
      this, [this] { setExpanded(false); }, chrome_.isDark());
}

// The hidden row keeps its values; they stay conditions of the loop.
void IspproxyAutoproxyFilterWidget::setExpanded(bool expanded) {
  expanded_ = expanded;
  // The row's visibility must be set before place(), because the anchors are chosen by it. On
  // collapsing, the zip field is already hidden when place() runs, so its drop-down finds no
  // anchor.
  extraRow_->setVisible(expanded);
  showExpandToggle(expandToggle_, expanded, chrome_.isDark().value());
  dropDowns_->place();
}

void IspproxyAutoproxyFilterWidget::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, for instance when a minimised window is
  // restored. These leave the block as the user had it; only a show made by the program collapses
  // it.
  if (!event->spontaneous()) setExpanded(false);
  QWidget::showEvent(event);
}

void IspproxyAutoproxyFilterWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void IspproxyAutoproxyFilterWidget::retranslate() {
  // The binding in bindButtons sets this text only when the running flag changes, so a language
  // change has to choose between Stop and Start again here.
  startButton_->setText(
      trKey(autoProxy_.isAutoProxyRunning().value() ? "StopAutoProxy" : "StartAutoProxy"));
  clearButton_->setText(trKey("Clearfilters"));
  showExpandToggle(expandToggle_, expanded_, chrome_.isDark().value());
  retranslateIpRange(startIpField_, endIpField_);
}

}  // namespace kiv::ui
