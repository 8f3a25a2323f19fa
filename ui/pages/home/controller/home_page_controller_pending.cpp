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

void HomePageController::syncPortForwardWithTodayApi(Done done) {
  if (done) done();
}

void IspProxyBottomViewModel::refreshTodayList(HomePageController&, bool) {}

// Favourites and batch binding.

void HomePageController::MiangetCollectListRequest(
    bool, std::function<void(const QList<FavoriteListModel>&)>) {}

void HomePageController::NewFavoerite(const QString&, const QString&) {}

void HomePageController::NewCancelFavorite(const QString&, const QString&) {}

void HomePageController::BatchStarBind(int, int) {}

}  // namespace kiv::ui
