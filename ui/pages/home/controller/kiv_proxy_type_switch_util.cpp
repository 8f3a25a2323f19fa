#include "pages/home/controller/kiv_proxy_type_switch_util.h"

#include "pages/home/controller/api_link_part.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/today_list_part.h"
#include "pages/home/viewmodel/home_tab.h"

namespace kiv::ui {

void KIVProxyTypeSwitchUtil::kivProxyTypeClick(HomePageController& controller, int type) {
  HomeSearchViewModel& search = *controller.homeSearchViewModel;
  switch (static_cast<Tab>(type)) {
    case Tab::LineList:
      search.lineListPicker.restore(controller.lines->proxyListFilter().value());
      return;
    case Tab::TodayList:
      search.lineListPicker.restore(controller.today->todayListFilter().value());
      return;
    case Tab::Favorites:
      search.lineListPicker.restore(controller.favorites->favoriteListFilter().value());
      return;
    // The auto-proxy tab, not the API tab, puts the extraction-link form's
    // filter back, and the API tab restores nothing: the tab switch has
    // always worked so, and the auto-proxy form keeps its own texts.
    case Tab::AutoProxy: {
      const FilterModel filter = controller.apiLink->apiProxyFilter().value();
      search.apiPicker.restore(filter);
      search.apiStartPortController.setText(filter.port.value_or(QString()));
      search.apiExtractNumController.setText(filter.num.value_or(QString()));
      return;
    }
    case Tab::ApiProxy:
    default:
      return;
  }
}

}  // namespace kiv::ui
