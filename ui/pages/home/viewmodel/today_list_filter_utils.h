#pragma once

#include <QList>

#include "model/filter_model.h"
#include "model/todayList_model.h"

namespace kiv::ui {

class HomePageController;

// The today tab's search: the user's stored today entries younger than the
// effective time, narrowed by the filter's country and city (equal), state
// (contained), zip (equal, case kept), ISP text (in the entry's ISP name or
// ISP) and IP range. Each criterion counts only when its text is not blank;
// letters compare without case. An IP range whose two ends are both no
// address matches nothing; one such end is open.
struct TodayListFilterUtils {
  static QList<TodayListModel> filterTodayList(HomePageController& controller,
                                               const FilterModel& filter);
};

}  // namespace kiv::ui
