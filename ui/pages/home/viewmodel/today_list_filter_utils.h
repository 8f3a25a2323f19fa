#pragma once

#include <QList>

#include "model/filter_model.h"
#include "model/todayList_model.h"

namespace kiv::ui {

// The today tab's search: the user's stored today entries younger than the
// effective time, narrowed by the filter's country and city (equal), state
// (contained), zip (equal, case kept), ISP text (in the entry's ISP name or
// ISP) and IP range. Each criterion counts only when its text is not blank;
// letters compare without case. An IP range whose two ends are both no
// address matches nothing; one such end is open.
struct TodayListFilterUtils {
  // `stored` are the user's stored today entries; those bound more than
  // `effectiveSeconds` before `now` are too old to show.
  static QList<TodayListModel> filterTodayList(QList<TodayListModel> stored,
                                               qint64 effectiveSeconds, qint64 now,
                                               const FilterModel& filter);
};

}  // namespace kiv::ui
