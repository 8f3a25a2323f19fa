#include "pages/home/viewmodel/favorite_list_filter_utils.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

#include "utils/ipv4_number.h"

namespace kiv::ui {
namespace {

using FavoriteText = std::function<QString(const FavoriteListModel&)>;

// Only the favourites whose value equals the wanted text, when any does.
void keepFavoritesEqualWhereAny(QList<FavoriteListModel>& list, const QString& wanted,
                                const FavoriteText& valueOf) {
  QList<FavoriteListModel> equal;
  for (const FavoriteListModel& favorite : std::as_const(list)) {
    if (valueOf(favorite) == wanted) equal.append(favorite);
  }
  if (!equal.isEmpty()) list = equal;
}

// Keeps the favourites inside the filter's IP range, when either trimmed end
// is given. An end that is no address leaves that side open; with neither
// end an address nothing stays. Ends given the wrong way round are swapped.
void keepFavoritesInRange(QList<FavoriteListModel>& list, const FilterModel& filter) {
  const QString start = filter.startIp.value_or(QString()).trimmed();
  const QString end = filter.endIp.value_or(QString()).trimmed();
  if (start.isEmpty() && end.isEmpty()) return;
  const auto low = ipv4Number(start);
  const auto high = ipv4Number(end);
  if (!low && !high) {
    list.clear();
    return;
  }
  quint32 from = low.value_or(0);
  quint32 to = high.value_or(0xFFFFFFFFu);
  if (to < from) std::swap(from, to);
  list.removeIf([&](const FavoriteListModel& f) {
    const auto number = ipv4Number(f.ip);
    return !number || *number < from || *number > to;
  });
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
  if (filter.zip && !filter.zip->isEmpty()) {
    keepFavoritesEqualWhereAny(list, *filter.zip, [](const auto& f) { return f.postal; });
  }
  const QString isp = filter.ispName.value_or(QString());
  if (!isp.trimmed().isEmpty()) {
    const QString wanted = isp.toLower();
    list.removeIf([&](const FavoriteListModel& f) {
      return !f.name.value_or(QString()).toLower().contains(wanted) &&
             !f.isp.value_or(QString()).toLower().contains(wanted);
    });
  }
  keepFavoritesInRange(list, filter);
  return list;
}

}  // namespace kiv::ui
