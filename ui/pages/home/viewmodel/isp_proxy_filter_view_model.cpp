#include "pages/home/viewmodel/isp_proxy_filter_view_model.h"

#include "common/effects.h"
#include "lang/tr.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/today_list_part.h"
#include "pages/home/viewmodel/favorite_list_filter_utils.h"
#include "pages/home/viewmodel/filter_ip_range.h"
#include "pages/home/viewmodel/home_tab.h"
#include "pages/home/viewmodel/isp_proxy_bottom_view_model.h"
#include "pages/home/viewmodel/today_list_filter_utils.h"

namespace kiv::ui {
namespace {

QProperty<FilterModel>* filterOfTab(HomePageController& c, int tab) {
  switch (static_cast<Tab>(tab)) {
    case Tab::LineList:
      return &c.lines->proxyListFilter;
    case Tab::TodayList:
      return &c.today->todayListFilter;
    case Tab::Favorites:
      return &c.favorites->favoriteListFilter;
    case Tab::AutoProxy:
    case Tab::ApiProxy:
      break;
  }
  return nullptr;
}

}  // namespace

void IspProxyFilterViewModel::reloadLineList(HomePageController& c, bool suppressToast) {
  const HomeSearchViewModel& s = *c.homeSearchViewModel;
  FilterModel filter = c.lines->proxyListFilter.value();
  s.lineListPicker.fill(filter);
  if (filter.ispName->isEmpty()) filter.isp = QString();
  c.lines->proxyListFilter = filter;

  Effects& effects = c.services().effects;
  if (!s.isZipValid(s.lineListPicker.zipController.text())) {
    if (!suppressToast) effects.showInfo(trKey("No matching IP found"));
    return;
  }
  c.lines->MaingetLineListRequest(filter, true,
                                  [&effects, suppressToast](const QList<LineModel>& lines) {
                                    if (suppressToast) return;
                                    if (lines.isEmpty()) {
                                      effects.showInfo(trKey("No matching IP found"));
                                    } else {
                                      effects.showSuccess(trKey("ProxyList search success"));
                                    }
                                  });
}

void IspProxyFilterViewModel::reloadTodayList(HomePageController& c) {
  FilterModel filter = c.today->todayListFilter.value();
  c.homeSearchViewModel->lineListPicker.fill(filter);
  c.today->todayListFilter = filter;

  const auto given = [](const std::optional<QString>& text) {
    return !text.value_or(QString()).trimmed().isEmpty();
  };
  const bool anyCriterion = given(filter.country) || given(filter.state) || given(filter.city) ||
                            given(filter.ispName) || given(filter.zip) || given(filter.startIp) ||
                            given(filter.endIp);
  Effects& effects = c.services().effects;
  if (FilterIpRange(filter).unreadable()) {
    c.today->showEntries(QList<TodayListModel>());
    effects.showInfo(trKey("Please enter valid search criteria"));
    return;
  }
  const QList<TodayListModel> found = TodayListFilterUtils::filterTodayList(c, filter);
  c.today->showEntries(found);
  c.today->sortTodayListDefault();
  if (!anyCriterion) return;
  if (found.isEmpty()) {
    effects.showInfo(trKey("No matching IP found"));
  } else {
    effects.showSuccess(trKey("Search success: ") + QString::number(found.size()));
  }
}

void IspProxyFilterViewModel::reloadFavoriteList(HomePageController& c) {
  FilterModel filter = c.favorites->favoriteListFilter.value();
  c.homeSearchViewModel->lineListPicker.fill(filter);
  c.favorites->favoriteListFilter = filter;
  c.favorites->MiangetCollectListRequest(true, [&c](const QList<FavoriteListModel>&) {
    // The filter as it stands when the favourites arrive.
    const FilterModel now = c.favorites->favoriteListFilter.value();
    const QList<FavoriteListModel> matched =
        FavoriteListFilterUtils::filterFavoriteList(c.favorites->favoriteList.value(), now);
    c.favorites->showEntries(matched);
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
  switch (static_cast<Tab>(c.chrome.ispProxyTabIndex.value())) {
    case Tab::LineList:
      reloadLineList(c);
      return;
    case Tab::TodayList:
      reloadTodayList(c);
      return;
    case Tab::Favorites:
      reloadFavoriteList(c);
      return;
    default:
      return;
  }
}

void IspProxyFilterViewModel::clearFilters(HomePageController& c) {
  const int tab = c.chrome.ispProxyTabIndex.value();
  QProperty<FilterModel>* saved = filterOfTab(c, tab);
  if (!saved) return;
  HomeSearchViewModel& s = *c.homeSearchViewModel;
  s.lineListPicker.clearTexts();
  s.lineListPicker.search(LocationLevel::Country, QString());
  FilterModel cleared = saved->value();
  s.lineListPicker.fill(cleared);
  *saved = cleared;
  if (tab == Tab::LineList) reloadLineList(c, true);
  if (tab == Tab::TodayList) reloadTodayList(c);
  if (tab == Tab::Favorites) reloadFavoriteList(c);
}

void IspProxyFilterViewModel::refresh(HomePageController& c) {
  switch (static_cast<Tab>(c.chrome.ispProxyTabIndex.value())) {
    case Tab::LineList:
      c.ispProxyBottomViewModel->refreshLineList(c);
      return;
    case Tab::TodayList:
      c.ispProxyBottomViewModel->refreshTodayList(c);
      return;
    case Tab::Favorites:
      reloadFavoriteList(c);
      return;
    default:
      return;
  }
}

void IspProxyFilterViewModel::ispTextEdited(HomePageController& c, const QString& text) {
  c.homeSearchViewModel->lineListPicker.search(LocationLevel::Isp, text);
  FilterModel filter = c.lines->proxyListFilter.value();
  filter.isp = QString();
  c.lines->proxyListFilter = filter;
}

void IspProxyFilterViewModel::pickLocation(HomePageController& c, LocationLevel level, int row) {
  HomeSearchViewModel& s = *c.homeSearchViewModel;
  const bool ispOnLineList = level == LocationLevel::Isp &&
                             c.chrome.ispProxyTabIndex.value() == Tab::LineList && row >= 0 &&
                             row < s.lineListPicker.ispModels.size();
  const QString ispCode = ispOnLineList ? s.lineListPicker.ispModels.at(row).code : QString();
  s.lineListPicker.pick(level, row);
  if (!ispOnLineList) return;
  FilterModel filter = c.lines->proxyListFilter.value();
  filter.isp = ispCode;
  c.lines->proxyListFilter = filter;
}

}  // namespace kiv::ui
