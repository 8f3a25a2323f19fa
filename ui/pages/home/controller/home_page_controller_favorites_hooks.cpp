// What the favourites reach through the controller: the account, the
// billing mode and the root page's remark dialog.
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/home_page_controller.h"

namespace kiv::ui {

FavoritesHooks HomePageController::favoritesHooks() {
  return {
      .isSignedIn = [this] { return account->isLogin.value(); },
      .isIpBilling = [this] { return account->isIpBilling.value(); },
      .storedUserName = [this] { return account->storedAccount().username; },
      .showRemarkEditor =
          [this](bool shown) { chrome.setOpen(RootPageChrome::Overlay::Note, shown); },
  };
}

}  // namespace kiv::ui
