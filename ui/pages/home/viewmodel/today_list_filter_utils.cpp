/*
 * Takes the list by value and shrinks that copy in place, first by age and then by one criterion
 * after another, so an entry stays only when it passes them all. The caller's list is left as it
 * was, and the order of the remaining entries does not change.
 */
#include "pages/home/viewmodel/today_list_filter_utils.h"

#include "pages/home/viewmodel/filter_ip_range.h"
#include "utils/public_methods.h"

namespace kiv::ui {
namespace {

QString todayCriterion(const std::optional<QString>& text) {
  return text.value_or(QString()).trimmed();
}

QString todayLowered(const QString& text) { return text.trimmed().toLower(); }

// Keeps the entries the test accepts, when the criterion is given.
template <class Test>
void narrowToday(QList<TodayListModel>& list, const QString& given, Test accepts) {
  // Without this return a blank country would keep only the entries whose own country is blank.
  if (given.isEmpty()) return;
  list.removeIf([&](const TodayListModel& entry) { return !accepts(entry); });
}

}  // namespace

QList<TodayListModel> TodayListFilterUtils::filterTodayList(QList<TodayListModel> list,
                                                            qint64 effectiveSeconds, qint64 now,
                                                            const FilterModel& filter) {
  removeMoreThanSeconds(list, effectiveSeconds, now);

  const QString country = todayCriterion(filter.country);
  narrowToday(list, country,
              [&](const auto& e) { return todayLowered(e.country) == country.toLower(); });
  // The state matches on a part, so "cal" finds "California"; the same text given as a country
  // would not match.
  const QString state = todayCriterion(filter.state);
  narrowToday(list, state,
              [&](const auto& e) { return todayLowered(e.state).contains(state.toLower()); });
  const QString city = todayCriterion(filter.city);
  narrowToday(list, city, [&](const auto& e) { return todayLowered(e.city) == city.toLower(); });
  const QString zip = todayCriterion(filter.zip);
  narrowToday(list, zip, [&](const auto& e) { return e.postal.trimmed() == zip; });
  // Lowered once here, as the test below compares against it twice for each entry.
  const QString isp = todayCriterion(filter.ispName).toLower();
  narrowToday(list, isp, [&](const auto& e) {
    return e.name.value_or(QString()).toLower().contains(isp) ||
           e.isp.value_or(QString()).toLower().contains(isp);
  });
  FilterIpRange(filter).narrow(list);
  return list;
}

}  // namespace kiv::ui
