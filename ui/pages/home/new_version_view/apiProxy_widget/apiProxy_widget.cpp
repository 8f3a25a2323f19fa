/*
 * Stacks the link form, a one-pixel divider, the parameter help and the examples in one column
 * without gaps, then adds the location drop-downs on top. A row picked in a drop-down goes to
 * apiLink.pickApiLocation, and the form supplies the field that belongs to a level. Both callbacks
 * hold on to objects given or built here, so apiLink has to outlive the widget.
 */
#include "pages/home/new_version_view/apiProxy_widget/apiProxy_widget.h"

#include <QFrame>
#include <QVBoxLayout>

#include "pages/home/controller/api_link_part.h"
#include "pages/home/new_version_view/apiProxy_widget/apiProxy_example_widget.h"
#include "pages/home/new_version_view/apiProxy_widget/apiProxy_filter_widget.h"
#include "pages/home/new_version_view/apiProxy_widget/apiProxy_parameter_widget.h"
#include "pages/home/new_version_view/location_drop_downs.h"
#include "pages/home/viewmodel/home_search_view_model.h"
#include "pages/home/viewmodel/root_page_chrome.h"

namespace kiv::ui {

ApiProxyWidget::ApiProxyWidget(const RootPageChrome& chrome, ApiLinkPart& apiLink,
                               HomeSearchViewModel& search, RootMenusPart& menus, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("ApiProxyWidget"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  form_ = new ApiProxyFilterWidget(chrome, apiLink, search, menus, this);
  layout->addWidget(form_);
  auto* divider = new QFrame(this);
  divider->setObjectName(QStringLiteral("ApiDivider"));
  divider->setFixedHeight(1);
  layout->addWidget(divider);
  layout->addWidget(new ApiProxyParameterWidget(this));
  examples_ = new ApiProxyExampleWidget(&apiLink, this);
  layout->addWidget(examples_, 1);
  // Built after the form, because the field callback reads form_. It does so at call time through
  // this, so it follows the member and not a copy of the pointer.
  dropDowns_ = new LocationDropDowns(
      search.apiPicker, chrome.isDark(),
      [&apiLink](LocationLevel level, int row) { apiLink.pickApiLocation(level, row); },
      [this](LocationLevel level) { return form_->field(level); }, this,
      LocationDropDowns::Host::Owner);
}

HomeSearchView* ApiProxyWidget::dropDown(LocationLevel level) const {
  return dropDowns_->view(level);
}

}  // namespace kiv::ui
