// The session operations of the home controller that span every area:
// sign-out and the loading of the signed-in user's data.
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/api_link_part.h"
#include "pages/home/controller/auto_proxy_part.h"
#include "pages/home/controller/batch_binding_part.h"
#include "pages/home/controller/binding_part.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/static_ips_part.h"
#include "pages/home/controller/stored_sign_in_retry.h"
#include "pages/home/controller/today_list_part.h"
#include "utils/socket_udp_utils.h"

namespace kiv::ui {

void HomePageController::logout() {
  // Work under way for this session (a binding, a batch, the re-binding
  // after a start, a delayed refresh) ends here: it sends and records
  // nothing more, and the next account is not charged for it.
  session_.begin();
  account->stopStoredSignInRetry();
  batchBinding->forgetRunningBatch();
  // The next account signed in here must not be charged by this one's loop.
  autoProxy->stopAutoProxy();
  providerData->stopProviderTimers();
  // Every port goes, in the table and in this account's stored today lists,
  // while the stored sign-in still names whose lists they are: its next
  // sign-in must not show, nor Auto Proxy write back, ports nothing serves.
  // The rows are not kept per account: a free that never reached the engine
  // must not leave them bound to this account's lines.
  today->forgetStoredPorts();
  portBindings->freeAllAtSignOut();
  account->signOut();
  feedbackViewModel->nameController.clear();
  feedbackViewModel->feedbackEmailController.clear();
  clearShownLists();
  services_.udp.onSocketDone();
  account->scheduleEngineStop();
}

void HomePageController::clearShownLists() {
  lines->clearLines();
  today->clearShown();
  favorites->clearShown();
  staticIps->clear();
}

void HomePageController::updateUserData() {
  refreshLocationTables();
  lines->reload(true);
  account->refreshBalances();
  today->fetchTodayList();
  favorites->MiangetCollectListRequest();
  staticIps->loadStaticProxyList();
}

}  // namespace kiv::ui
