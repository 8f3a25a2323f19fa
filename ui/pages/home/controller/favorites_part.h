#pragma once

#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QString>

#include <functional>

#include "model/favoriteList_model.h"
#include "model/filter_model.h"
#include "model/todayList_model.h"
#include "pages/home/viewmodel/list_sort_view_models.h"
#include "utils/observable_list.h"

namespace kiv::ui {

class AccountPart;
class PortBindings;
class TodayListPart;
struct DialogFields;
struct Services;

// What the favourites need of the rest of the window. A hook: the remark
// dialog is raised on the root page, which no part holds.
struct FavoritesHooks {
  // The remark dialog shows, or hides.
  std::function<void(bool shown)> showRemarkEditor;
};

// The user's favourites: the provider keeps them per account; this part
// holds the last fetched copy and edits it only when a remark was saved.
// Its state is read through the const accessors and changed only by its
// operations.
class FavoritesPart : public QObject {
  Q_OBJECT
 public:
  // The account says whether and as whom the window is signed in and which
  // billing mode is in force.
  // `fields` holds the remark dialog's text.
  FavoritesPart(Services& services, const PortBindings& portBindings, const TodayListPart& today,
                const AccountPart& account, DialogFields& fields, FavoritesHooks hooks,
                QObject* parent = nullptr);

  // The user's favourites, shown by the favourites tab.
  const ObservableList<FavoriteListModel>& favoriteList() const { return favoriteList_; }
  const QProperty<FilterModel>& favoriteListFilter() const { return favoriteListFilter_; }
  const FavoriteListSortViewModel& favoriteListSortViewModel() const {
    return *favoriteListSortViewModel_;
  }

  // Fetches the account's favourites into favoriteList (only while signed in).
  void MiangetCollectListRequest(bool isLoading = false,
                                 std::function<void(const QList<FavoriteListModel>&)> success = {});
  // Adds a today entry to the favourites; removes a favourite.
  void NewFavoerite(const QString& ip, const QString& sn);
  void NewCancelFavorite(const QString& ip, const QString& sn);
  // Saves the remark of the favourite `ip` at the provider, under the
  // loading overlay. Once saved, every favourite of that address leaves
  // favoriteList and a record made of the given values (status "Online",
  // nothing else until the next fetch) goes to its top. A refusal changes
  // nothing.
  void MianaddCollectRemarkRequest(const QString& ip, const QString& remark, const QString& sn,
                                   const QString& server, const QString& country,
                                   const QString& state, const QString& city, const QString& postal,
                                   const QString& bindTime);
  // "Unfavorite All Offline IP": removes every favourite whose status is not
  // exactly "Online", all requests at once, without asking.
  void unfavoriteAllOffline();
  // The local port a favourite's address is bound to: the first port row
  // holding it, in the table's order; empty when none does.
  QString favoriteBindPort(const FavoriteListModel& favorite) const;

  // The remark dialog. The edit icon of a favourite row opens it for that
  // favourite, its field showing the current remark. "Confirm" sends the
  // field's text and closes the dialog at once; "Cancel" and the close icon
  // only close it.
  void openRemark(const FavoriteListModel& favorite);
  void confirmRemark();
  void closeRemarkEditor();

  // Whether the address is among the favourites; the star of a today row.
  bool isFavoriteIp(const QString& ip) const;
  // The star of a today row: unfavourites a favourite, else adds it.
  void toggleTodayFavorite(const TodayListModel& entry);
  // A press on a sortable title of the header: sorts the list by the code,
  // ascending unless it was last sorted by it ascending.
  void sortFavoriteList(int code);

  // The rows others put in the list: the favourites a search kept; nothing
  // at sign-out.
  void showEntries(const QList<FavoriteListModel>& favorites);
  void clearShown();
  // The filter bar's criteria that the favourites tab last searched with.
  void setFilter(const FilterModel& filter);

 private:
  ObservableList<FavoriteListModel> favoriteList_;
  QProperty<FilterModel> favoriteListFilter_;
  // The favourite the remark dialog edits.
  FavoriteListModel remarkFavorite_;
  FavoriteListSortViewModel* favoriteListSortViewModel_ = new FavoriteListSortViewModel(this);

  // Wraps a callback that outlives this call so that it does nothing once
  // the part is gone, as at shutdown.
  template <class Callback>
  auto whileAlive(Callback callback) {
    return [self = QPointer<FavoritesPart>(this), callback = std::move(callback)](auto&&... args) {
      if (self) callback(std::forward<decltype(args)>(args)...);
    };
  }

  Services& services_;
  const PortBindings& portBindings_;
  const TodayListPart& today_;
  const AccountPart& account_;
  DialogFields& fields_;
  FavoritesHooks hooks_;
};

}  // namespace kiv::ui
