#include "pages/home/viewmodel/isp_proxy_filter_view_model.h"

#include "common/effects.h"
#include "common/services.h"
#include "lang/tr.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/today_list_part.h"
#include "pages/home/viewmodel/favorite_list_filter_utils.h"
#include "pages/home/viewmodel/filter_ip_range.h"
#include "pages/home/viewmodel/home_tab.h"
#include "pages/home/viewmodel/isp_proxy_bottom_view_model.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "pages/home/viewmodel/today_list_filter_utils.h"
#include "utils/clock.h"
#include "utils/local_storage.h"

namespace kiv::ui {
IspProxyFilterViewModel::IspProxyFilterViewModel(Services& services, const RootPageChrome& chrome,
                                                 HomeSearchViewModel& search, LineListPart& lines,
                                                 TodayListPart& today, FavoritesPart& favorites,
                                                 IspProxyBottomViewModel& refresher,
                                                 QObject* parent)
    : QObject(parent),
      services_(services),
      chrome_(chrome),
      search_(search),
      lines_(lines),
      today_(today),
      favorites_(favorites),
      refresher_(refresher) {}

std::optional<FilterModel> IspProxyFilterViewModel::filterOfTab(int tab) const {
  switch (static_cast<Tab>(tab)) {
    case Tab::LineList:
      return lines_.proxyListFilter().value();
    case Tab::TodayList:
      return today_.todayListFilter().value();
    case Tab::Favorites:
      return favorites_.favoriteListFilter().value();
    case Tab::AutoProxy:
    case Tab::ApiProxy:
      break;
  }
  return std::nullopt;
}

void IspProxyFilterViewModel::setFilterOfTab(int tab, const FilterModel& filter) {
  switch (static_cast<Tab>(tab)) {
    case Tab::LineList:
      lines_.setFilter(filter);
      return;
    case Tab::TodayList:
      today_.setFilter(filter);
      return;
    case Tab::Favorites:
      favorites_.setFilter(filter);
      return;
    case Tab::AutoProxy:
    case Tab::ApiProxy:
      return;
  }
}

void IspProxyFilterViewModel::reloadLineList(bool suppressToast) {
  const HomeSearchViewModel& s = search_;
  FilterModel filter = lines_.proxyListFilter().value();
  s.lineListPicker.fill(filter);
  if (filter.ispName->isEmpty()) filter.isp = QString();
  lines_.setFilter(filter);

  Effects& effects = services_.effects;
  if (!s.isZipValid(s.lineListPicker.zipController.text())) {
    if (!suppressToast) effects.showInfo(trKey("No matching IP found"));
    return;
  }
  lines_.MaingetLineListRequest(filter, true,
                                [&effects, suppressToast](const QList<LineModel>& lines) {
                                  if (suppressToast) return;
                                  if (lines.isEmpty()) {
                                    effects.showInfo(trKey("No matching IP found"));
                                  } else {
                                    effects.showSuccess(trKey("ProxyList search success"));
                                  }
                                });
}

void IspProxyFilterViewModel::reloadTodayList() {
  FilterModel filter = today_.todayListFilter().value();
  search_.lineListPicker.fill(filter);
  today_.setFilter(filter);

  const auto given = [](const std::optional<QString>& text) {
    return !text.value_or(QString()).trimmed().isEmpty();
  };
  const bool anyCriterion = given(filter.country) || given(filter.state) || given(filter.city) ||
                            given(filter.ispName) || given(filter.zip) || given(filter.startIp) ||
                            given(filter.endIp);
  Effects& effects = services_.effects;
  if (FilterIpRange(filter).unreadable()) {
    today_.showEntries(QList<TodayListModel>());
    effects.showInfo(trKey("Please enter valid search criteria"));
    return;
  }
  const QList<TodayListModel> found = TodayListFilterUtils::filterTodayList(
      services_.storage.getTodayList().value_or(QList<TodayListModel>()), today_.effectiveTime(),
      services_.clock.unixSeconds(), filter);
  today_.showEntries(found);
  today_.sortTodayListDefault();
  if (!anyCriterion) return;
  if (found.isEmpty()) {
    effects.showInfo(trKey("No matching IP found"));
  } else {
    effects.showSuccess(trKey("Search success: ") + QString::number(found.size()));
  }
}

void IspProxyFilterViewModel::reloadFavoriteList() {
  FilterModel filter = favorites_.favoriteListFilter().value();
  search_.lineListPicker.fill(filter);
  favorites_.setFilter(filter);
  favorites_.MiangetCollectListRequest(true, [this](const QList<FavoriteListModel>&) {
    // The filter as it stands when the favourites arrive.
    const FilterModel now = favorites_.favoriteListFilter().value();
    const QList<FavoriteListModel> matched =
        FavoriteListFilterUtils::filterFavoriteList(favorites_.favoriteList().value(), now);
    favorites_.showEntries(matched);
    bool asked = false;
    for (const auto& text :
         {now.country, now.state, now.city, now.ispName, now.zip, now.startIp, now.endIp}) {
      asked = asked || !text.value_or(QString()).trimmed().isEmpty();
    }
    if (!asked) return;
    Effects& effects = services_.effects;
    if (matched.isEmpty()) {
      effects.showInfo(trKey("No matching IP found"));
    } else {
      effects.showSuccess(trKey("Search success: ") + QString::number(matched.size()));
    }
  });
}

void IspProxyFilterViewModel::search() {
  switch (static_cast<Tab>(chrome_.ispProxyTabIndex().value())) {
    case Tab::LineList:
      reloadLineList();
      return;
    case Tab::TodayList:
      reloadTodayList();
      return;
    case Tab::Favorites:
      reloadFavoriteList();
      return;
    default:
      return;
  }
}

void IspProxyFilterViewModel::clearFilters() {
  const int tab = chrome_.ispProxyTabIndex().value();
  const std::optional<FilterModel> saved = filterOfTab(tab);
  if (!saved) return;
  HomeSearchViewModel& s = search_;
  s.lineListPicker.clearTexts();
  s.lineListPicker.search(LocationLevel::Country, QString());
  FilterModel cleared = *saved;
  s.lineListPicker.fill(cleared);
  setFilterOfTab(tab, cleared);
  if (tab == Tab::LineList) reloadLineList(true);
  if (tab == Tab::TodayList) reloadTodayList();
  if (tab == Tab::Favorites) reloadFavoriteList();
}

void IspProxyFilterViewModel::refresh() {
  switch (static_cast<Tab>(chrome_.ispProxyTabIndex().value())) {
    case Tab::LineList:
      refresher_.refreshLineList();
      return;
    case Tab::TodayList:
      refresher_.refreshTodayList();
      return;
    case Tab::Favorites:
      reloadFavoriteList();
      return;
    default:
      return;
  }
}

void IspProxyFilterViewModel::ispTextEdited(const QString& text) {
  search_.lineListPicker.search(LocationLevel::Isp, text);
  FilterModel filter = lines_.proxyListFilter().value();
  filter.isp = QString();
  lines_.setFilter(filter);
}

void IspProxyFilterViewModel::pickLocation(LocationLevel level, int row) {
  HomeSearchViewModel& s = search_;
  const bool ispOnLineList = level == LocationLevel::Isp &&
                             chrome_.ispProxyTabIndex().value() == Tab::LineList && row >= 0 &&
                             row < s.lineListPicker.ispModels.size();
  const QString ispCode = ispOnLineList ? s.lineListPicker.ispModels.at(row).code : QString();
  s.lineListPicker.pick(level, row);
  if (!ispOnLineList) return;
  FilterModel filter = lines_.proxyListFilter().value();
  filter.isp = ispCode;
  lines_.setFilter(filter);
}

}  // namespace kiv::ui
