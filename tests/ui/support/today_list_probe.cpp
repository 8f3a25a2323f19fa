#include "today_list_probe.h"

#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/today_list_part.h"

namespace kiv::ui::today_probe {

QList<TodayListModel> shown(const HomePageController& controller) {
  return controller.today->todayList.value();
}

void show(HomePageController& controller, const QList<TodayListModel>& entries) {
  controller.today->todayList = entries;
}

QProperty<FilterModel>& filter(HomePageController& controller) {
  return controller.today->todayListFilter;
}

QProperty<bool>& hasBothTags(HomePageController& controller) {
  return controller.today->todayHasBothTags;
}

void openInvalidList(HomePageController& controller) { controller.today->openInvalidList(); }

}  // namespace kiv::ui::today_probe
