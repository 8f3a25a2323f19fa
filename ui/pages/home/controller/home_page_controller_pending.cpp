// Operations whose screens are still being built: each keeps its place here
// until its own source file takes it over.
#include "pages/home/controller/home_page_controller.h"

namespace kiv::ui {

// Favourites and batch binding.

void HomePageController::MiangetCollectListRequest(
    bool, std::function<void(const QList<FavoriteListModel>&)>) {}

void HomePageController::NewFavoerite(const QString&, const QString&) {}

void HomePageController::NewCancelFavorite(const QString&, const QString&) {}

void HomePageController::BatchStarBind(int, int) {}

}  // namespace kiv::ui
