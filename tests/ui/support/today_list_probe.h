#pragma once

// The today part's state as tests read and set it, compiled once: a test
// that only looks at the list, sets its filter or opens the invalid list
// does not rebuild with every change to the today part.

#include <QList>
#include <QProperty>

#include "model/filter_model.h"
#include "model/todayList_model.h"

namespace kiv::ui {

class HomePageController;

namespace today_probe {

// The entries the today list shows now.
QList<TodayListModel> shown(const HomePageController& controller);
// Shows these entries, as a merge would.
void show(HomePageController& controller, const QList<TodayListModel>& entries);
const QProperty<FilterModel>& filter(const HomePageController& controller);
void setFilter(HomePageController& controller, const FilterModel& filter);
// The mark that the list holds entries with both tags, as a merge would set it.
void markBothTags(HomePageController& controller, bool both);
void openInvalidList(HomePageController& controller);
// A billing switch was noted and no merge has run since.
bool billingSwitchedSinceMerge(const HomePageController& controller);

}  // namespace today_probe
}  // namespace kiv::ui
