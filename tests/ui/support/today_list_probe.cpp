/*
 * Reaches the today part through the controller and uses the part's own methods, except for the
 * tag mark, which goes through PartProbe.
 */
#include "today_list_probe.h"

#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/today_list_part.h"
#include "part_probe.h"

namespace kiv::ui::today_probe {

QList<TodayListModel> shown(const HomePageController& controller) {
  return controller.today->todayList().value();
}

void show(HomePageController& controller, const QList<TodayListModel>& entries) {
  controller.today->showEntries(entries);
}

// Hands out the part's own property, not a copy, so the reference must not outlive the
// controller's today part.
const QProperty<FilterModel>& filter(const HomePageController& controller) {
  return controller.today->todayListFilter();
}

void setFilter(HomePageController& controller, const FilterModel& filter) {
  controller.today->setFilter(filter);
}

void markBothTags(HomePageController& controller, bool both) {
  const TodayListPart& today = *controller.today;
  // PartProbe writes three marks at once, so the API and traffic marks are read back and passed on
  // unchanged.
  PartProbe::markTodayTags(*controller.today, today.todayHasApiTag().value(),
                           today.todayHasTrafficTag().value(), both);
}

void openInvalidList(HomePageController& controller) { controller.today->openInvalidList(); }

bool billingSwitchedSinceMerge(const HomePageController& controller) {
  return controller.today->billingSwitchedSinceMerge();
}

}  // namespace kiv::ui::today_probe
