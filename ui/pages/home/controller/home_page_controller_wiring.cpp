// Where the home controller makes its parts and wires them: the order they
// are made in, the hooks each one is given and the signals connected
// between them.
//
// The parts are made in the order in which they read each other: a part
// takes const references to the parts whose state it reads, so those exist
// before it. The account comes first of the feature parts, since nearly
// every other one asks whether and as whom the window is signed in and which
// billing mode is in force; the provider's data (which reads the account)
// before the today list, which reads its check address; the line list
// before the batch, which reads its filter; the link form before the
// auto-proxy form, which reads where the links point. A hook may reach a
// part made after its own: no part calls a hook while it is being made, so
// every hook runs once all of them exist. Signals are connected last, for
// the same reason.
#include <utility>

#include "pages/home/controller/account_part.h"
#include "pages/home/controller/api_link_part.h"
#include "pages/home/controller/auto_proxy_part.h"
#include "pages/home/controller/batch_binding_part.h"
#include "pages/home/controller/binding_part.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/engine_free_notices.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/kiv_proxy_type_switch_util.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/navigation_part.h"
#include "pages/home/controller/personal_center_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/port_menu_part.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/provider_pages_part.h"
#include "pages/home/controller/root_menus_part.h"
#include "pages/home/controller/settings_part.h"
#include "pages/home/controller/static_ips_part.h"
#include "pages/home/controller/stored_today_lists.h"
#include "pages/home/controller/today_list_part.h"
#include "utils/socket_udp_utils.h"

namespace kiv::ui {

// The menus, the port table and the parts every other part reads.
void HomePageController::makeAccountParts() {
  menus = new RootMenusPart(chrome, *homeSearchViewModel, this);
  portBindings = new PortBindings(services_, *storedToday_, localAddress, this);
  account = new AccountPart(services_, session_, *portBindings, chrome, dialogFields, localAddress,
                            accountHooks(), this);
  providerData =
      new ProviderDataPart(services_, chrome, *account, buildNumber, providerDataHooks(), this);
  lines = new LineListPart(
      services_, *account,
      {.closeExtractNumMenu = [this] { chrome.close(RootPageChrome::Menu::ExtractNum); }}, this);
}

// The lists and the bindings made from them.
void HomePageController::makeListParts() {
  today = new TodayListPart(services_, *portBindings, *storedToday_, session_, *account,
                            *providerData, todayListHooks(), this);
  favorites = new FavoritesPart(
      services_, *portBindings, *today, *account, dialogFields,
      {.showRemarkEditor =
           [this](bool shown) { chrome.setOpen(RootPageChrome::Overlay::Note, shown); }},
      this);
  staticIps = new StaticIpsPart(services_, *portBindings, this);
  binding = new BindingPart(services_, session_, *portBindings, *storedToday_, *staticIps, *account,
                            bindingHooks(), this);
  batchBinding = new BatchBindingPart(services_, session_, *portBindings, *storedToday_, *binding,
                                      *account, *lines, batchBindingHooks(), this);
  portMenu = new PortMenuPart(services_, *portBindings, *binding, *batchBinding, *account,
                              portMenuHooks(), this);
}

// The extraction-link and auto-proxy forms.
void HomePageController::makeFormParts() {
  apiLink = new ApiLinkPart(services_, *homeSearchViewModel, localAddress,
                            {.showLoginPage = [this] { dialogs->showLoginPage(); },
                             .jumpBrowser = [this](const QString& url) { pages->jumpBrowser(url); },
                             .updateAutoProxyLink = [this] { autoProxy->updateAutoProxyLink(); }},
                            this);
  autoProxy =
      new AutoProxyPart(services_, *homeSearchViewModel, *homeSettingViewModel, *portBindings,
                        *storedToday_, *apiLink, *account, autoProxyHooks(), this);
}

// The dialogs, the view models over the parts, the navigation and the
// personal centre.
void HomePageController::makePageParts() {
  dialogs = new DialogsPart(services_, chrome, dialogFields, this);
  loginViewModel = new LoginViewModel(
      services_, *account, [this] { updateUserData(); }, this);
  settingsPane = new SettingsPart(services_, chrome, *homeSettingViewModel, *homeSearchViewModel,
                                  *portBindings, *account, this);
  ispProxyBottomViewModel =
      new IspProxyBottomViewModel(services_, chrome, *account, *lines, *today, this);
  ispProxyFilterViewModel =
      new IspProxyFilterViewModel(services_, chrome, *homeSearchViewModel, *lines, *today,
                                  *favorites, *ispProxyBottomViewModel, this);
  navigation = new NavigationPart(
      chrome, *menus, *leftNavigationViewModel, *ispProxyTopNavigationViewModel,
      *apiProxyTopNavigationViewModel,
      {.restoreTabFilter =
           [this](int tab) { KIVProxyTypeSwitchUtil::kivProxyTypeClick(*this, tab); },
       .reloadFavorites = [this] { favorites->MiangetCollectListRequest(true); }},
      this);
  pages = new ProviderPagesPart(
      services_, *account, *providerData, [this] { dialogs->showLoginPage(); }, this);
  personalCenter = new PersonalCenterPart(
      services_, *account, chrome, *pages,
      {.showCdkDialog = [this] { dialogs->showCdkViewAlert(); }, .logout = [this] { logout(); }},
      this);
  engineNotices_ = new EngineFreeNotices(*this, services_);
}

// What the parts announce, to the parts that act on it.
void HomePageController::connectParts() {
  connect(portBindings, &PortBindings::portFreed, today, &TodayListPart::dropInvalidOfPort);
  connect(portBindings, &PortBindings::allPortsFreed, today, &TodayListPart::dropAllInvalid);
  connect(portBindings, &PortBindings::freedFromTable, ispProxyBottomViewModel,
          [this] { ispProxyBottomViewModel->refreshTodayList(false); });
  connect(account, &AccountPart::signedIn, providerData,
          &ProviderDataPart::startTimersIfConfigured);
  connect(account, &AccountPart::linkOriginChanged, apiLink, &ApiLinkPart::updateExtractionLinks);
  connect(account, &AccountPart::engineListening, binding,
          [this] { binding->setLastPortsSession(); });
  connect(account, &AccountPart::billingModeSwitched, this,
          &HomePageController::afterBillingSwitch);
  connect(providerData, &ProviderDataPart::configLoaded, account, &AccountPart::useConfiguration);
  // Rows the engine refused at the start are tried again at each Refresh.
  connect(ispProxyBottomViewModel, &IspProxyBottomViewModel::refreshed, binding,
          &BindingPart::retryRefusedRebinds);
  // Lines the engine extracted are stored before anything reads them, and
  // those it bound take their rows at once.
  connect(
      &services_.udp, &SocketUDPUtils::linesReported, this,
      [this](const QList<TodayListModel>& entries) { storedToday_->addReportedLines(entries); });
  connect(&services_.udp, &SocketUDPUtils::linesWithPortsReported, portBindings,
          &PortBindings::bindReportedLines);
}

AccountHooks HomePageController::accountHooks() {
  return {
      .showLoginPage = [this] { dialogs->showLoginPage(); },
      .loadStoredTodayList = [this] { today->AddLoclTodayList(); },
      .loadUserData = [this] { updateUserData(); },
      .loadBulletins = [this] { providerData->XGetHomeMeeage(); },
      .fillFeedbackFields =
          [this](const LoginInfoModel& info) {
            feedbackViewModel->nameController.setText(info.username);
            feedbackViewModel->feedbackEmailController.setText(info.email);
          },
      .pauseAutoProxy =
          [this](bool toIpBilling, Done paused) {
            autoProxy->pauseForBillingSwitch(toIpBilling, std::move(paused));
          },
  };
}

ProviderDataHooks HomePageController::providerDataHooks() {
  return {
      .refreshLocations =
          [this] {
            refreshLocationTables();
            lines->reload();
          },
      .refreshToday = [this] { today->fetchTodayList(); },
      .jumpBrowser = [this](const QString& url) { pages->jumpBrowser(url); },
  };
}

TodayListHooks HomePageController::todayListHooks() {
  return {
      .openPortMenu =
          [this](const QPoint& at, Qt::MouseButtons buttons, const TodayListModel& entry) {
            portMenu->showIpMenu(at, buttons, PortMenuPart::kRowMenu, {.today = entry});
          },
      .showPortCheckTip = [this] { dialogs->showPortCheckTip(); },
      .showInvalidList = [this] { dialogs->showInvalidList(); },
      .askToSignIn = [this] { dialogs->showLoginPage(); },
      .reloadIpBalance = [this] { account->getIpsNumber(); },
      .refreshQuietly = [this] { ispProxyBottomViewModel->refreshTodayList(false); },
  };
}

BindingHooks HomePageController::bindingHooks() {
  return {
      .chargeBinding = [this] { account->chargeBinding(); },
      .refreshBalances = [this] { account->refreshBalances(); },
      .reloadLineList = [this] { lines->reload(); },
      .reloadTodayList = [this] { today->fetchTodayList(); },
      .showTodayEntry = [this](const TodayListModel& entry) { today->prependEntry(entry); },
  };
}

BatchBindingHooks HomePageController::batchBindingHooks() {
  return {
      .showBatchBindTip =
          [this](bool shown) { chrome.setOpen(RootPageChrome::Overlay::GroupTip, shown); },
      .askIpBalance = [this](AccountPart::Yield done) { account->askIpBalance(std::move(done)); },
      .showInsufficientIpBalanceAlert = [this] { dialogs->showInsufficientIpBalanceAlert(); },
      .showTodayEntry = [this](const TodayListModel& entry) { today->prependEntry(entry); },
      .settleTodayList =
          [this] {
            today->sortTodayListDefault();
            today->rebuildInvalidList();
          },
      .checkPort =
          [this](const QString& port, FailCallback fail, SuccessCallback success) {
            today->cheakIPisWork(today->checkAddress(), port, std::move(fail), std::move(success));
          },
      .refreshBalances = [this] { account->refreshBalances(); },
      .reloadLineList = [this] { lines->reload(true); },
  };
}

PortMenuHooks HomePageController::portMenuHooks() {
  return {
      .closeMenus = [this] { menus->closeAllPopupView(); },
      .askIpBalance = [this](AccountPart::Yield done) { account->askIpBalance(std::move(done)); },
      .askFlowBalance =
          [this](AccountPart::Yield done) { account->getFlowNumber(true, std::move(done)); },
      .refreshBalances = [this] { account->refreshBalances(); },
      .showInsufficientIpBalanceAlert = [this] { dialogs->showInsufficientIpBalanceAlert(); },
  };
}

AutoProxyHooks HomePageController::autoProxyHooks() {
  return {
      .getIpsNumber = [this](AccountPart::Yield done) { account->askIpBalance(std::move(done)); },
      .showInsufficientIpBalanceAlert = [this] { dialogs->showInsufficientIpBalanceAlert(); },
      .refreshTodayList = [this] { ispProxyBottomViewModel->refreshTodayList(false); },
      .clearTodayList = [this] { today->showEntries(QList<TodayListModel>()); },
  };
}

}  // namespace kiv::ui
