#include "pages/home/controller/kiv_proxy_type_switch_util.h"

#include "pages/home/controller/home_page_controller.h"

namespace kiv::ui {
namespace {

// A saved place is searched for (an absent one with an empty text) and,
// when it is not empty, picked from what the search left.
void restoreLevel(HomeSearchViewModel& search, LocationPicker picker, LocationLevel level,
                  const std::optional<QString>& saved) {
  search.search(picker, level, saved.value_or(QString()));
  if (saved && !saved->isEmpty()) search.select(picker, level, *saved);
}

void restoreFilterBar(HomeSearchViewModel& s, const FilterModel& f) {
  s.countryController.setText(f.country.value_or(QString()));
  s.stateController.setText(f.state.value_or(QString()));
  s.cityController.setText(f.city.value_or(QString()));
  s.ispController.setText(f.ispName.value_or(QString()));
  s.zipController.setText(f.zip.value_or(QString()));
  s.startIpController.setText(f.startIp.value_or(QString()));
  s.endIpController.setText(f.endIp.value_or(QString()));
}

void restoreApiForm(HomeSearchViewModel& s, const FilterModel& f) {
  s.apiCountryController.setText(f.country.value_or(QString()));
  s.apiStateController.setText(f.state.value_or(QString()));
  s.apiCityController.setText(f.city.value_or(QString()));
  s.apiIspController.setText(f.ispName.value_or(QString()));
  s.apiZipController.setText(f.zip.value_or(QString()));
  s.apiStartIpController.setText(f.startIp.value_or(QString()));
  s.apiEndIpController.setText(f.endIp.value_or(QString()));
  s.apiStartPortController.setText(f.port.value_or(QString()));
  s.apiExtractNumController.setText(f.num.value_or(QString()));
}

}  // namespace

void KIVProxyTypeSwitchUtil::kivProxyTypeClick(HomePageController& controller, int type) {
  const QProperty<FilterModel>* saved = nullptr;
  switch (type) {
    case 1:
      saved = &controller.proxyListFilter;
      break;
    case 2:
      saved = &controller.todayListFilter;
      break;
    case 3:
      saved = &controller.favoriteListFilter;
      break;
    case 4:
      saved = &controller.apiProxyFilter;
      break;
    default:
      return;
  }
  const FilterModel filter = saved->value();
  const LocationPicker picker = type == 4 ? LocationPicker::Api : LocationPicker::LineList;
  HomeSearchViewModel& search = *controller.homeSearchViewModel;
  restoreLevel(search, picker, LocationLevel::Country, filter.country);
  restoreLevel(search, picker, LocationLevel::State, filter.state);
  restoreLevel(search, picker, LocationLevel::City, filter.city);
  search.search(picker, LocationLevel::Isp, filter.ispName.value_or(QString()));
  if (type == 4) {
    restoreApiForm(search, filter);
  } else {
    restoreFilterBar(search, filter);
  }
}

}  // namespace kiv::ui
