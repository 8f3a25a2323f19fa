#include "pages/home/new_version_view/apiProxy_widget/apiProxy_widget.h"

#include <QEvent>
#include <QFrame>
#include <QTimer>
#include <QVBoxLayout>

#include "pages/home/controller/home_page_controller.h"
#include "pages/home/new_version_view/apiProxy_widget/apiProxy_example_widget.h"
#include "pages/home/new_version_view/apiProxy_widget/apiProxy_filter_widget.h"
#include "pages/home/new_version_view/apiProxy_widget/apiProxy_parameter_widget.h"
#include "widget/bindings.h"
#include "widget/home_search_view.h"
#include "widget/location_field.h"

namespace kiv::ui {
namespace {

constexpr int kDropDownGap = 4;

constexpr std::array kLevels{LocationLevel::Country, LocationLevel::State, LocationLevel::City,
                             LocationLevel::Isp, LocationLevel::Postal};

int slot(LocationLevel level) { return static_cast<int>(level); }

}  // namespace

ApiProxyWidget::ApiProxyWidget(HomePageController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("ApiProxyWidget"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  form_ = new ApiProxyFilterWidget(controller_, this);
  layout->addWidget(form_);
  auto* divider = new QFrame(this);
  divider->setObjectName(QStringLiteral("ApiDivider"));
  divider->setFixedHeight(1);
  layout->addWidget(divider);
  layout->addWidget(new ApiProxyParameterWidget(this));
  examples_ = new ApiProxyExampleWidget(controller_, this);
  layout->addWidget(examples_, 1);
  buildDropDowns();
}

HomeSearchView* ApiProxyWidget::dropDown(LocationLevel level) const {
  return dropDowns_[slot(level)];
}

void ApiProxyWidget::buildDropDowns() {
  HomePageController* c = controller_;
  HomeSearchViewModel& s = *c->homeSearchViewModel;
  const auto onSelect = [c](LocationLevel level) {
    return [c, level](int row) { c->pickApiLocation(level, row); };
  };
  dropDowns_[slot(LocationLevel::Country)] =
      new HomeSearchView(s.apiCountryModels, c->isDark, onSelect(LocationLevel::Country), this);
  dropDowns_[slot(LocationLevel::State)] =
      new HomeSearchView(s.apiStateModels, c->isDark, onSelect(LocationLevel::State), this);
  dropDowns_[slot(LocationLevel::City)] =
      new HomeSearchView(s.apiCityModels, c->isDark, onSelect(LocationLevel::City), this);
  dropDowns_[slot(LocationLevel::Isp)] =
      new HomeSearchView(s.apiIspModels, c->isDark, onSelect(LocationLevel::Isp), this);
  dropDowns_[slot(LocationLevel::Postal)] =
      new HomeSearchView(s.apiPostalModels, c->isDark, onSelect(LocationLevel::Postal), this);
  for (const LocationLevel level : kLevels) {
    bindCall(
        dropDown(level), [this, level] { syncDropDown(level); }, s.dropDownFlag(level));
  }
}

void ApiProxyWidget::syncDropDown(LocationLevel level) {
  HomeSearchView* view = dropDown(level);
  if (!view) return;
  const bool open = controller_->homeSearchViewModel->dropDownFlag(level).value();
  view->setVisible(open);
  if (!open) return;
  LocationField* anchor = form_->field(level);
  view->move(anchor->mapTo(this, QPoint(0, anchor->height() + kDropDownGap)));
  view->raise();
}

void ApiProxyWidget::placeDropDowns() {
  for (const LocationLevel level : kLevels) syncDropDown(level);
}

void ApiProxyWidget::changeEvent(QEvent* event) {
  // Other label widths move the fields once the layout has run.
  if (event->type() == QEvent::LanguageChange) {
    QTimer::singleShot(0, this, [this] { placeDropDowns(); });
  }
  QWidget::changeEvent(event);
}

void ApiProxyWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeDropDowns();
}

void ApiProxyWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  placeDropDowns();
}

}  // namespace kiv::ui
