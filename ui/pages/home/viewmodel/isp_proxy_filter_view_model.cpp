#include "pages/home/viewmodel/isp_proxy_filter_view_model.h"

#include "common/effects.h"
#include "lang/tr.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/viewmodel/favorite_list_filter_utils.h"
#include "pages/home/viewmodel/filter_ip_range.h"
#include "pages/home/viewmodel/isp_proxy_bottom_view_model.h"
#include "pages/home/viewmodel/today_list_filter_utils.h"

namespace kiv::ui {
namespace {

enum Tab { kLineList = 1, kTodayList = 2, kFavorites = 3 };

// The bar's texts as typed (not trimmed) into a list filter. The ISP code is
// the drop-down's business.
void copyTexts(const HomeSearchViewModel& s, FilterModel& f) {
  f.country = s.countryController.text();
  f.state = s.stateController.text();
  f.city = s.cityController.text();
  f.ispName = s.ispController.text();
  f.zip = s.zipController.text();
  f.startIp = s.startIpController.text();
  f.endIp = s.endIpController.text();
}

QProperty<FilterModel>* filterOfTab(HomePageController& c, int tab) {
  switch (tab) {
    case kLineList:
      return &c.proxyListFilter;
    case kTodayList:
      return &c.todayListFilter;
    case kFavorites:
      return &c.favoriteListFilter;
    default:
      return nullptr;
  }
}

}  // namespace

void IspProxyFilterViewModel::reloadLineList(HomePageController& c, bool suppressToast) {
  const HomeSearchViewModel& s = *c.homeSearchViewModel;
  FilterModel filter = c.proxyListFilter.value();
  copyTexts(s, filter);
  if (filter.ispName->isEmpty()) filter.isp = QString();
  c.proxyListFilter = filter;

  Effects& effects = c.services().effects;
  if (!s.isZipValid(s.zipController.text())) {
    if (!suppressToast) effects.showInfo(trKey("No matching IP found"));
    return;
  }
  c.MaingetLineListRequest(filter, true, [&effects, suppressToast](const QList<LineModel>& lines) {
    if (suppressToast) return;
    if (lines.isEmpty()) {
      effects.showInfo(trKey("No matching IP found"));
    } else {
      effects.showSuccess(trKey("ProxyList search success"));
    }
  });
}

void IspProxyFilterViewModel::reloadTodayList(HomePageController& c) {
  FilterModel filter = c.todayListFilter.value();
  copyTexts(*c.homeSearchViewModel, filter);
  c.todayListFilter = filter;

  const auto given = [](const std::optional<QString>& text) {
    return !text.value_or(QString()).trimmed().isEmpty();
  };
  const bool anyCriterion = given(filter.country) || given(filter.state) || given(filter.city) ||
                            given(filter.ispName) || given(filter.zip) || given(filter.startIp) ||
                            given(filter.endIp);
  Effects& effects = c.services().effects;
  if (FilterIpRange(filter).unreadable()) {
    c.todayList = QList<TodayListModel>();
    effects.showInfo(trKey("Please enter valid search criteria"));
    return;
  }
  const QList<TodayListModel> found = TodayListFilterUtils::filterTodayList(c, filter);
  c.todayList = found;
  c.sortTodayListDefault();
  if (!anyCriterion) return;
  if (found.isEmpty()) {
    effects.showInfo(trKey("No matching IP found"));
  } else {
    effects.showSuccess(trKey("Search success: ") + QString::number(found.size()));
  }
}

void IspProxyFilterViewModel::reloadFavoriteList(HomePageController& c) {
  FilterModel filter = c.favoriteListFilter.value();
  copyTexts(*c.homeSearchViewModel, filter);
  c.favoriteListFilter = filter;
  c.MiangetCollectListRequest(true, [&c](const QList<FavoriteListModel>&) {
    // The filter as it stands when the favourites arrive.
    const FilterModel now = c.favoriteListFilter.value();
    const QList<FavoriteListModel> matched =
        FavoriteListFilterUtils::filterFavoriteList(c.favoriteList.value(), now);
    c.favoriteList = matched;
    bool asked = false;
    for (const auto& text :
         {now.country, now.state, now.city, now.ispName, now.zip, now.startIp, now.endIp}) {
      asked = asked || !text.value_or(QString()).trimmed().isEmpty();
    }
    if (!asked) return;
    Effects& effects = c.services().effects;
    if (matched.isEmpty()) {
      effects.showInfo(trKey("No matching IP found"));
    } else {
      effects.showSuccess(trKey("Search success: ") + QString::number(matched.size()));
    }
  });
}

void IspProxyFilterViewModel::search(HomePageController& c) {
  switch (c.ispProxyTabIndex.value()) {
    case kLineList:
      reloadLineList(c);
      return;
    case kTodayList:
      reloadTodayList(c);
      return;
    case kFavorites:
      reloadFavoriteList(c);
      return;
  }
}

void IspProxyFilterViewModel::clearFilters(HomePageController& c) {
  const int tab = c.ispProxyTabIndex.value();
  QProperty<FilterModel>* saved = filterOfTab(c, tab);
  if (!saved) return;
  HomeSearchViewModel& s = *c.homeSearchViewModel;
  for (TextEditingController* text :
       {&s.countryController, &s.stateController, &s.cityController, &s.ispController,
        &s.zipController, &s.startIpController, &s.endIpController}) {
    text->clear();
  }
  s.searchCountry(QString());
  FilterModel cleared = saved->value();
  copyTexts(s, cleared);
  *saved = cleared;
  if (tab == kLineList) reloadLineList(c, true);
  if (tab == kTodayList) reloadTodayList(c);
  if (tab == kFavorites) reloadFavoriteList(c);
}

void IspProxyFilterViewModel::refresh(HomePageController& c) {
  switch (c.ispProxyTabIndex.value()) {
    case kLineList:
      c.ispProxyBottomViewModel->refreshLineList(c);
      return;
    case kTodayList:
      c.ispProxyBottomViewModel->refreshTodayList(c);
      return;
    case kFavorites:
      reloadFavoriteList(c);
      return;
  }
}

void IspProxyFilterViewModel::ispTextEdited(HomePageController& c, const QString& text) {
  c.homeSearchViewModel->searchIsp(text);
  FilterModel filter = c.proxyListFilter.value();
  filter.isp = QString();
  c.proxyListFilter = filter;
}

void IspProxyFilterViewModel::pickLocation(HomePageController& c, LocationLevel level, int row) {
  HomeSearchViewModel& s = *c.homeSearchViewModel;
  const bool ispOnLineList = level == LocationLevel::Isp &&
                             c.ispProxyTabIndex.value() == kLineList && row >= 0 &&
                             row < s.ispModels.size();
  const QString ispCode = ispOnLineList ? s.ispModels.at(row).code : QString();
  s.pick(LocationPicker::LineList, level, row);
  if (!ispOnLineList) return;
  FilterModel filter = c.proxyListFilter.value();
  filter.isp = ispCode;
  c.proxyListFilter = filter;
}

}  // namespace kiv::ui
