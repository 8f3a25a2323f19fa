// Operations whose screens are still being built: each keeps its place here
// until its own source file takes it over.
#include "pages/home/controller/home_page_controller.h"

namespace kiv::ui {

// Today list, port rows, port check.

void HomePageController::MgetTodayListRequest(int, bool,
                                              std::function<void(const QList<TodayListModel>&)>,
                                              FailCallback) {}

void HomePageController::cheakIPisWork(const QString&, const QString&, FailCallback fail,
                                       SuccessCallback) {
  if (fail) fail(9999, QString());
}

}  // namespace kiv::ui
