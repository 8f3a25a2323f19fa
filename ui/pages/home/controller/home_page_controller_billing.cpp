// The billing-mode switch of the home controller and what it clears.
#include <QDateTime>

#include "common/effects.h"
#include "common/shared_state.h"
#include "lang/tr.h"
#include "pages/home/controller/api_link_part.h"
#include "pages/home/controller/auto_proxy_part.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/today_list_part.h"
#include "utils/debug_console.h"
#include "utils/event_bus.h"

namespace kiv::ui {

void HomePageController::afterBillingSwitch() {
  // The today list notes the switch before the new mode's lists are asked for.
  today->noteBillingSwitch();
  // The today list and the favourites of the new mode; the switch does not wait for them.
  ispProxyBottomViewModel->refreshTodayList(true);
  clearAllFiltersOnBillingSwitch();
  apiLink->updateExtractionLinks();
  favorites->MiangetCollectListRequest();
  lines->reload();
}

void HomePageController::clearAllFiltersOnBillingSwitch() {
  HomeSearchViewModel& search = *homeSearchViewModel;
  search.lineListPicker.clearTexts();
  // Only the location and range fields: port, count and format stay.
  const auto withoutPlace = [](FilterModel filter) {
    filter.country = QString();
    filter.state = QString();
    filter.city = QString();
    filter.isp = QString();
    filter.ispName = QString();
    filter.zip = QString();
    filter.startIp = QString();
    filter.endIp = QString();
    return filter;
  };
  lines->setFilter(withoutPlace(lines->proxyListFilter().value()));
  today->setFilter(withoutPlace(today->todayListFilter().value()));
  favorites->setFilter(withoutPlace(favorites->favoriteListFilter().value()));
  search.lineListPicker.offerEverything();
  apiLink->clearApiFilters();
  autoProxy->clearAutoProxyFilters();
}

}  // namespace kiv::ui
