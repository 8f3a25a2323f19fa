#include "pages/home/viewmodel/today_list_filter_utils.h"

#include "pages/home/controller/home_page_controller.h"
#include "utils/clock.h"
#include "utils/ipv4_number.h"
#include "utils/local_storage.h"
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
  if (given.isEmpty()) return;
  list.removeIf([&](const TodayListModel& entry) { return !accepts(entry); });
}

void narrowTodayToRange(QList<TodayListModel>& list, const FilterModel& filter) {
  const QString start = todayCriterion(filter.startIp);
  const QString end = todayCriterion(filter.endIp);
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
  list.removeIf([&](const TodayListModel& entry) {
    const auto number = ipv4Number(entry.ip);
    return !number || *number < from || *number > to;
  });
}

}  // namespace

QList<TodayListModel> TodayListFilterUtils::filterTodayList(HomePageController& controller,
                                                            const FilterModel& filter) {
  LocalStorage& storage = controller.services().storage;
  QList<TodayListModel> list = storage.getTodayList().value_or(QList<TodayListModel>());
  removeMoreThanSeconds(list, controller.effectiveTime, controller.services().clock.unixSeconds());

  const QString country = todayCriterion(filter.country);
  narrowToday(list, country,
              [&](const auto& e) { return todayLowered(e.country) == country.toLower(); });
  const QString state = todayCriterion(filter.state);
  narrowToday(list, state,
              [&](const auto& e) { return todayLowered(e.state).contains(state.toLower()); });
  const QString city = todayCriterion(filter.city);
  narrowToday(list, city, [&](const auto& e) { return todayLowered(e.city) == city.toLower(); });
  const QString zip = todayCriterion(filter.zip);
  narrowToday(list, zip, [&](const auto& e) { return e.postal.trimmed() == zip; });
  const QString isp = todayCriterion(filter.ispName).toLower();
  narrowToday(list, isp, [&](const auto& e) {
    return e.name.value_or(QString()).toLower().contains(isp) ||
           e.isp.value_or(QString()).toLower().contains(isp);
  });
  narrowTodayToRange(list, filter);
  return list;
}

}  // namespace kiv::ui
