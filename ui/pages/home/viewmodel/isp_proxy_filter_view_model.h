#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "pages/home/viewmodel/home_search_view_model.h"

namespace kiv::ui {

class FavoritesPart;
class IspProxyBottomViewModel;
class LineListPart;
class RootPageChrome;
class TodayListPart;
struct Services;

// What the filter bar above the line, today and favourite lists runs. The
// bar's texts are the location picker's and shared by the three tabs; each
// tab keeps what it last searched for in its own filter. Holds nothing.
class IspProxyFilterViewModel : public QObject {
  Q_OBJECT
 public:
  IspProxyFilterViewModel(Services& services, const RootPageChrome& chrome,
                          HomeSearchViewModel& search, LineListPart& lines, TodayListPart& today,
                          FavoritesPart& favorites, IspProxyBottomViewModel& refresher,
                          QObject* parent);

  // Search on the line list: the bar's texts become the line filter (an
  // empty ISP text also forgets the picked ISP's code); then, when the zip
  // is empty or in the postal table, the line list is fetched with the
  // loading overlay and a toast says whether lines came. An unknown zip
  // never reaches the provider: the toast says nothing matched. No toast at
  // all with `suppressToast`.
  void reloadLineList(bool suppressToast = false);

  // Search on the today list: the bar's texts become the today filter and
  // the stored today entries that match it become the list, in the default
  // order (until the next merge). A toast says how many matched when
  // anything was asked for; an IP range without one readable address is
  // refused with a hint and an empty list.
  void reloadTodayList();

  // Search on the favourites: the bar's texts become the favourites filter;
  // the account's favourites are fetched with the loading overlay and those
  // that pass the filter become the list. When anything was asked for, a
  // toast says how many matched.
  void reloadFavoriteList();

  // The bar's buttons; each acts on the selected tab (1 line list, 2 today
  // list, 3 favourites) and does nothing on the others.
  // "Search": the tab's search with the bar's texts.
  void search();
  // "Clear filters": empties the bar's texts and the tab's filter (not the
  // picked ISP code: the line list's search forgets that), lists every
  // country again and searches the tab without a toast.
  void clearFilters();
  // "Refresh": fetches the tab's list again with what was last searched,
  // whatever the bar's texts now say.
  void refresh();

  // A change of the ISP text narrows its drop-down; the line filter's ISP
  // code no longer matches it, whatever the tab.
  void ispTextEdited(const QString& text);
  // A pick in one of the bar's drop-downs (the row of its current list). An
  // ISP picked on the line list also becomes the line filter's ISP code,
  // which only the provider's line search uses.
  void pickLocation(LocationLevel level, int row);

 private:
  // The saved filter of a list tab; none on the other tabs. Set through the
  // tab's part.
  std::optional<FilterModel> filterOfTab(int tab) const;
  void setFilterOfTab(int tab, const FilterModel& filter);

  Services& services_;
  const RootPageChrome& chrome_;
  HomeSearchViewModel& search_;
  LineListPart& lines_;
  TodayListPart& today_;
  FavoritesPart& favorites_;
  IspProxyBottomViewModel& refresher_;
};

}  // namespace kiv::ui
