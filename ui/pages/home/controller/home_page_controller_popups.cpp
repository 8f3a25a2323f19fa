// The choices of the root page's menus.
#include "common/effects.h"
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/api_link_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/provider_data_part.h"
#include "utils/debug_console.h"
#include "utils/local_storage.h"

namespace kiv::ui {

void HomePageController::chooseLocalAddress(const QString& address) {
  chrome.close(RootPageChrome::Menu::LocalAddress);
  // Must be set before the links are rewritten, because linkOrigin() falls back to it while the
  // engine reports no host.
  localAddress = address;
  // Before the engine's first start the links name the address it will start on.
  apiLink->updateExtractionLinks();
}

void HomePageController::chooseAutoRefresh(const QString& minutes) {
  chrome.close(RootPageChrome::Menu::AutoRefresh);
  autoRefreshText = minutes;
  // Only the interval changes on this copy, so the model's other settings are kept when it is
  // stored. Text that is not a whole number gives an interval of 0.
  AutoRefreshModel model = autoRefreshModel.value();
  model.refreshTime = minutes.toInt();
  autoRefreshModel = model;
  services_.storage.saveAutoRefreshModel(model);
}

void HomePageController::chooseLanguage(int index) {
  const QList<SettingLanguageModel> languages = homeSettingViewModel->languageList.value();
  // The index comes from the menu and is checked against the current list, since at() requires a
  // valid position.
  if (index < 0 || index >= languages.size()) return;
  homeSettingViewModel->selectLanguage(languages.at(index));
  chrome.setLanguageCode(languages.at(index).languageCode);
}

}  // namespace kiv::ui
