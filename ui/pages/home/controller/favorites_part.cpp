// The favourites: fetched from the provider, added and removed there, a
// remark saved there; the star of a today row.
#include "pages/home/controller/favorites_part.h"

#include <QTimer>

#include <algorithm>

#include "common/effects.h"
#include "common/services.h"
#include "http/http_exception.h"
#include "http/request_repository.h"
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/today_list_part.h"
#include "pages/home/viewmodel/dialog_fields.h"
#include "utils/crypto_utils.h"
#include "utils/debug_console.h"
#include "utils/random_source.h"

namespace kiv::ui {
namespace {

// Compared exactly, case included, when offline favourites are removed. It is also written into
// the record rebuilt after a saved remark, so that favourite counts as online until the next
// fetch.
const QString kFavoriteOnline = QStringLiteral("Online");

}  // namespace

FavoritesPart::FavoritesPart(Services& services, const PortBindings& portBindings,
                             const TodayListPart& today, const AccountPart& account,
                             DialogFields& fields, FavoritesHooks hooks, QObject* parent)
    : QObject(parent),
      services_(services),
      portBindings_(portBindings),
      today_(today),
      account_(account),
      fields_(fields),
      hooks_(std::move(hooks)) {}

void FavoritesPart::MiangetCollectListRequest(
    bool isLoading, std::function<void(const QList<FavoriteListModel>&)> success) {
  // Signed out, the list stays as it is and `success` is not called. The check also ends the
  // repeats after time-outs once the user has signed out.
  if (!account_.isLogin().value()) return;
  services_.repository.getCollectListRequest(
      CryptoUtils::tavroskEncrypto(account_.storedAccount().username),
      whileAlive([this](int code, const QString&) {
        // A repeat after a time-out carries neither the overlay nor the callback.
        if (NetError::isTimeout(code)) MiangetCollectListRequest();
      }),
      isLoading,
      whileAlive([this, success = std::move(success)](const QList<FavoriteListModel>& fetched) {
        // The latencies are drawn anew for each fetch, so a favourite's figure can change without
        // anything having happened to its line.
        QList<FavoriteListModel> list = fetched;
        // The provider measures nothing: the list shows a drawn latency.
        for (FavoriteListModel& favorite : list) favorite.ping = drawnPing(services_.random);
        favoriteList_ = list;
        // The new rows stand in the provider's order, so a sort mark left from before would claim
        // an order they don't have.
        favoriteListSortViewModel_->clearSort();
        if (success) success(list);
      }),
      !account_.isIpBilling().value());
}

void FavoritesPart::NewFavoerite(const QString& ip, const QString& sn) {
  // Shared by both paths below, which differ only in where the serial comes from. It copies the
  // address because the second path calls it long after this method has returned. The list is not
  // edited here: the new favourite appears when the fetch started on success lands.
  const auto collect = [this, ip](const QString& serial) {
    services_.repository.addCollectRequest(
        ip, serial,
        whileAlive([this](int, const QString& message) { services_.effects.showError(message); }),
        whileAlive([this](const Json&) {
          services_.effects.showSuccess(trKey("IP collection succeeded"));
          MiangetCollectListRequest();
        }));
  };
  // Address and serial must both match. A shown entry with the same address but another serial
  // doesn't count, and the provider's list is asked instead.
  for (const TodayListModel& entry : today_.todayList().value()) {
    if (entry.ip == ip && entry.sn == sn) {
      collect(sn);
      return;
    }
  }
  // The shown entry may carry a serial the provider no longer knows it by:
  // its own today list names the serial to collect.
  QTimer::singleShot(0, this, [this, ip, collect] {
    services_.repository.SgetTodayListRequest(
        CryptoUtils::tavroskEncrypto(account_.storedAccount().username),
        whileAlive([this](int, const QString& message) { services_.effects.showError(message); }),
        false, whileAlive([this, ip, collect](const ListAnswer<TodayListModel>& fresh) {
          for (const TodayListModel& entry : fresh.records) {
            // Here the address alone decides, and the first record that has it supplies the
            // serial; the one passed in by the caller is not used.
            if (entry.ip == ip) {
              collect(entry.sn);
              return;
            }
          }
          services_.effects.showError(trKey("This record was not found in Today's list"));
        }),
        account_.isIpBilling().value() ? 0 : 3);
  });
}

void FavoritesPart::NewCancelFavorite(const QString& ip, const QString& sn) {
  services_.repository.delCollectRequest(
      ip, sn, whileAlive([this](const Json&) {
        services_.effects.showSuccess(trKey("Unfavorite succeeded"));
        // The row and its star stay until this fetch brings the list without them.
        MiangetCollectListRequest();
      }));
}

void FavoritesPart::MianaddCollectRemarkRequest(const QString& ip, const QString& remark,
                                                const QString& sn, const QString& server,
                                                const QString& country, const QString& state,
                                                const QString& city, const QString& postal,
                                                const QString& bindTime) {
  // Filled before the request and captured by value, so the answer works with the values of the
  // moment of saving, whatever the dialog or the list holds by then.
  FavoriteListModel saved;
  saved.sn = sn;
  saved.server = server;
  saved.ip = ip;
  saved.country = country;
  saved.state = state;
  saved.city = city;
  saved.postal = postal;
  saved.bind_time = bindTime;
  saved.remark = remark;
  saved.status = kFavoriteOnline;
  services_.repository.addCollectRemarkRequest(
      ip, remark, sn, whileAlive([this, saved](const Json&) {
        // Read and written in this one turn, so a fetch that
        // landed meanwhile is edited, not overwritten.
        QList<FavoriteListModel> list = favoriteList_.value();
        const auto moved =
            list.removeIf([&](const FavoriteListModel& f) { return f.ip == saved.ip; });
        // As many copies go in as rows came out. Two rows of the address become two equal records
        // at the top; if the favourite was removed while the request ran, the count is 0 and the
        // saved remark does not bring it back.
        for (qsizetype i = 0; i < moved; ++i) list.prepend(saved);
        favoriteList_ = list;
      }));
}

void FavoritesPart::unfavoriteAllOffline() {
  // The loop walks its own copy, so a list replaced by an answer can't disturb it. Each removal
  // that succeeds shows its own message and starts its own fetch: three offline favourites can
  // mean three of both.
  const QList<FavoriteListModel> favorites = favoriteList_.value();
  for (const FavoriteListModel& favorite : favorites) {
    if (favorite.status != kFavoriteOnline) NewCancelFavorite(favorite.ip, favorite.sn);
  }
}

QString FavoritesPart::favoriteBindPort(const FavoriteListModel& favorite) const {
  for (const PortForwardModel& row : portBindings_.portForwardList().value()) {
    // A row must be in use as well as carry the address; an address left in a row that is not used
    // doesn't count.
    if (row.isUsed() && row.bindIP == favorite.ip) return row.port;
  }
  return QString();
}

void FavoritesPart::openRemark(const FavoriteListModel& favorite) {
  // A copy, not a reference into the list: a fetch may replace the list while the dialog is open,
  // and confirmRemark still needs this favourite's values.
  remarkFavorite_ = favorite;
  // The field starts from the current remark, so "Confirm" without an edit
  // keeps it.
  fields_.remarkController.setText(favorite.remark.value_or(QString()));
  hooks_.showRemarkEditor(true);
}

void FavoritesPart::confirmRemark() {
  // Relies on openRemark having set the favourite first. The text is sent as it stands, even when
  // empty, and the editor closes without waiting for the answer.
  const FavoriteListModel& f = remarkFavorite_;
  // The favourite's own postal code, so that the record rebuilt from these
  // values shows the same place until the next fetch.
  MianaddCollectRemarkRequest(f.ip, fields_.remarkController.text(), f.sn, f.server, f.country,
                              f.state, f.city, f.postal, f.bind_time);
  hooks_.showRemarkEditor(false);
}

void FavoritesPart::closeRemarkEditor() { hooks_.showRemarkEditor(false); }

bool FavoritesPart::isFavoriteIp(const QString& ip) const {
  const auto& favorites = favoriteList_.value();
  // Compares addresses only, so a today entry shows its star even if its serial differs from the
  // favourite's. An empty list gives false.
  return std::any_of(favorites.begin(), favorites.end(),
                     [&ip](const FavoriteListModel& favorite) { return favorite.ip == ip; });
}

void FavoritesPart::toggleTodayFavorite(const TodayListModel& entry) {
  // Decided from the last fetched list, while the serial sent is the today entry's own.
  if (isFavoriteIp(entry.ip)) {
    NewCancelFavorite(entry.ip, entry.sn);
  } else {
    NewFavoerite(entry.ip, entry.sn);
  }
}

void FavoritesPart::sortFavoriteList(int code) {
  FavoriteListSortViewModel& marks = *favoriteListSortViewModel_;
  // The direction is worked out from the marks before the sort is applied. Pressing one title
  // three times thus gives ascending, descending, ascending.
  marks.favoriteListSort(favoriteList_, code, marks.nextDirection(code));
}

void FavoritesPart::showEntries(const QList<FavoriteListModel>& favorites) {
  // Replaces the shown rows without touching the sort marks; the next fetch replaces them in turn.
  favoriteList_ = favorites;
}

void FavoritesPart::clearShown() { favoriteList_ = QList<FavoriteListModel>(); }

// Only remembers the criteria; the rows they select arrive through showEntries.
void FavoritesPart::setFilter(const FilterModel& filter) { favoriteListFilter_ = filter; }

}  // namespace kiv::ui
