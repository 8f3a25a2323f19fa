// What a row of the today list does: its port menu, its star.
#include <algorithm>

#include "common/effects.h"
#include "lang/tr.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/port_menu_part.h"
#include "pages/home/controller/return_ip_requests.h"

namespace kiv::ui {

void HomePageController::pressTodayRow(const QPoint& at, Qt::MouseButtons buttons,
                                       const TodayListModel& entry) {
  // The whole set of pressed buttons is compared, so right held together with left is not equal to
  // RightButton and does nothing.
  if (buttons != Qt::RightButton) return;
  // An expired line cannot be bound again.
  if (entry.status != QLatin1String("Online")) {
    services_.effects.showError(trKey("Line expired"));
    return;
  }
  portMenu->showIpMenu(at, buttons, PortMenuPart::kRowMenu, {.today = entry});
}

// Only the address is compared, by a scan of the current favourites, so two lines sharing an ip
// count as the same favourite. An empty list gives false.
bool HomePageController::isFavoriteIp(const QString& ip) const {
  const auto& favorites = favoriteList.value();
  return std::any_of(favorites.begin(), favorites.end(),
                     [&ip](const FavoriteListModel& favorite) { return favorite.ip == ip; });
}

// The favourites held at the moment of the press decide which request goes out. The sn is passed
// along but plays no part in that choice.
void HomePageController::toggleTodayFavorite(const TodayListModel& entry) {
  if (isFavoriteIp(entry.ip)) {
    NewCancelFavorite(entry.ip, entry.sn);
  } else {
    NewFavoerite(entry.ip, entry.sn);
  }
}

void HomePageController::showReturnIpHelp() { services_.effects.showInfo(trKey("extracted")); }

void HomePageController::returnIp(const TodayListModel& entry, ReturnIpFrom from) {
  returnIps_->start(entry, from);
}

}  // namespace kiv::ui
