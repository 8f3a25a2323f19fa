/*
 * Narrows a copy of the favourites one criterion at a time, each working on what the one before
 * left over. The place criteria cannot empty a list that has entries, while the ISP text and the
 * IP range can.
 */
#include "pages/home/viewmodel/favorite_list_filter_utils.h"

#include <QStringList>

#include <functional>
#include <utility>

#include "pages/home/viewmodel/filter_ip_range.h"

namespace kiv::ui {
namespace {

using FavoriteText = std::function<QString(const FavoriteListModel&)>;

// Only the favourites whose value equals the wanted text, when any does.
void keepFavoritesEqualWhereAny(QList<FavoriteListModel>& list, const QString& wanted,
                                const FavoriteText& valueOf) {
  QList<FavoriteListModel> equal;
  // as_const keeps the loop from detaching the shared list, which would copy it.
  for (const FavoriteListModel& favorite : std::as_const(list)) {
    if (valueOf(favorite) == wanted) equal.append(favorite);
  }
  // With no match the list stays as it was. If country "US" has left only US entries, the state
  // "Berlin" matches none of them and is ignored, even if a German favourite had it.
  if (!equal.isEmpty()) list = equal;
}

}  // namespace

QList<FavoriteListModel> FavoriteListFilterUtils::filterFavoriteList(
    const QList<FavoriteListModel>& favorites, const FilterModel& filter) {
  QList<FavoriteListModel> list = favorites;
  // A criterion that was never filled in (no search yet) is no criterion.
  if (filter.country) {
    keepFavoritesEqualWhereAny(list, *filter.country, [](const auto& f) { return f.country; });
  }
  if (filter.state)
    keepFavoritesEqualWhereAny(list, *filter.state, [](const auto& f) { return f.state; });
  if (filter.city)
    keepFavoritesEqualWhereAny(list, *filter.city, [](const auto& f) { return f.city; });
  // Comparing an empty zip would keep just the favourites without a postal code, if there were
  // any.
  if (filter.zip && !filter.zip->isEmpty()) {
    keepFavoritesEqualWhereAny(list, *filter.zip, [](const auto& f) { return f.postal; });
  }
  const QString isp = filter.ispName.value_or(QString());
  if (!isp.trimmed().isEmpty()) {
    const QString wanted = isp.toLower();
    // Goes only when neither text matches; "tel" keeps "Telekom". A missing name or ISP counts as
    // empty.
    list.removeIf([&](const FavoriteListModel& f) {
      return !f.name.value_or(QString()).toLower().contains(wanted) &&
             !f.isp.value_or(QString()).toLower().contains(wanted);
    });
  }
  FilterIpRange(filter).narrow(list);
  return list;
}

}  // namespace kiv::ui
