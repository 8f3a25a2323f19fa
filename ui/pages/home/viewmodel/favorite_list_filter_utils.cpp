#include "pages/home/viewmodel/favorite_list_filter_utils.h"

#include <QStringList>

#include <functional>
#include <utility>

#include "utils/decimal_text.h"

namespace kiv::ui {
namespace {

using FavoriteText = std::function<QString(const FavoriteListModel&)>;

// Only the favourites whose value equals the wanted text, when any does.
void keepEqualWhereAny(QList<FavoriteListModel>& list, const QString& wanted,
                       const FavoriteText& valueOf) {
  QList<FavoriteListModel> equal;
  for (const FavoriteListModel& favorite : std::as_const(list)) {
    if (valueOf(favorite) == wanted) equal.append(favorite);
  }
  if (!equal.isEmpty()) list = equal;
}

}  // namespace

std::optional<quint32> ipv4Number(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() != 4) return std::nullopt;
  quint32 number = 0;
  for (const QString& part : parts) {
    const auto value = readDecimalInteger(part);
    if (!value || *value < 0 || *value > 255) return std::nullopt;
    number = number * 256 + quint32(*value);
  }
  return number;
}

IpRangeCriterion::IpRangeCriterion(const std::optional<QString>& start,
                                   const std::optional<QString>& end) {
  const QString first = start.value_or(QString()).trimmed();
  const QString last = end.value_or(QString()).trimmed();
  given_ = !first.isEmpty() || !last.isEmpty();
  if (!given_) return;
  const auto low = ipv4Number(first);
  const auto high = ipv4Number(last);
  usable_ = low || high;
  low_ = low.value_or(0);
  high_ = high.value_or(0xFFFFFFFFu);
  if (high_ < low_) std::swap(low_, high_);
}

bool IpRangeCriterion::matches(const QString& ip) const {
  if (!given_) return true;
  if (!usable_) return false;
  const auto number = ipv4Number(ip);
  return number && *number >= low_ && *number <= high_;
}

QList<FavoriteListModel> FavoriteListFilterUtils::filterFavoriteList(
    const QList<FavoriteListModel>& favorites, const FilterModel& filter) {
  QList<FavoriteListModel> list = favorites;
  // A criterion that was never filled in (no search yet) is no criterion.
  if (filter.country) {
    keepEqualWhereAny(list, *filter.country, [](const auto& f) { return f.country; });
  }
  if (filter.state) keepEqualWhereAny(list, *filter.state, [](const auto& f) { return f.state; });
  if (filter.city) keepEqualWhereAny(list, *filter.city, [](const auto& f) { return f.city; });
  if (filter.zip && !filter.zip->isEmpty()) {
    keepEqualWhereAny(list, *filter.zip, [](const auto& f) { return f.postal; });
  }
  const QString isp = filter.ispName.value_or(QString());
  if (!isp.trimmed().isEmpty()) {
    const QString wanted = isp.toLower();
    list.removeIf([&](const FavoriteListModel& f) {
      return !f.name.value_or(QString()).toLower().contains(wanted) &&
             !f.isp.value_or(QString()).toLower().contains(wanted);
    });
  }
  const IpRangeCriterion range(filter.startIp, filter.endIp);
  if (range.isGiven()) {
    list.removeIf([&](const FavoriteListModel& f) { return !range.matches(f.ip); });
  }
  return list;
}

}  // namespace kiv::ui
