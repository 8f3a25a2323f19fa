#include "pages/home/controller/home_page_controller.h"

#include "common/effects.h"

#include <algorithm>
#include "http/engine_control_client.h"
#include "http/http_exception.h"
#include "http/location_tables.h"
#include "http/request_repository.h"
#include "lang/tr.h"
#include "model/decimal_text.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/api_link_part.h"
#include "pages/home/controller/auto_proxy_part.h"
#include "pages/home/controller/batch_binding_part.h"
#include "pages/home/controller/bind_form.h"
#include "pages/home/controller/binding_part.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/engine_free_notices.h"
#include "pages/home/controller/engine_start_answer.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/kiv_proxy_type_switch_util.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/navigation_part.h"
#include "pages/home/controller/personal_center_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/port_menu_part.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/provider_pages_part.h"
#include "pages/home/controller/return_ip_requests.h"
#include "pages/home/controller/root_menus_part.h"
#include "pages/home/controller/settings_part.h"
#include "pages/home/controller/static_ips_part.h"
#include "pages/home/controller/stored_sign_in_retry.h"
#include "pages/home/controller/today_list_part.h"
#include "utils/debug_console.h"
#include "utils/event_bus.h"
#include "utils/local_storage.h"
#include "utils/platform/device_info.h"
#include "utils/public_methods.h"
#include "utils/socket_udp_utils.h"

namespace kiv::ui {
namespace {

constexpr int kStartupExtractionCount = 100;

}  // namespace

HomePageController::HomePageController(Services& services, QObject* parent)
    : BaseGetController(services.repository, parent),
      leftNavigationViewModel(new LeftNavigationViewModel(this)),
      homeSearchViewModel(new HomeSearchViewModel(services.storage, this)),
      homeSettingViewModel(new HomeSettingViewModel(services, this)),
      feedbackViewModel(new FeedbackViewModel(services, this)),
      ispProxyTopNavigationViewModel(new IspProxyTopNavigationViewModel(this)),
      apiProxyTopNavigationViewModel(new ApiProxyTopNavigationViewModel(this)),
      services_(services) {
  menus = new RootMenusPart(chrome, *homeSearchViewModel, this);
  portBindings = new PortBindings(
      services,
      {.refreshTodayList = [this] { ispProxyBottomViewModel->refreshTodayList(false); },
       .localAddress = [this] { return localAddress.value(); },
       .forgetInvalidPort = [this](const QString& port) { today->dropInvalidOfPort(port); },
       .forgetAllInvalid = [this] { today->dropAllInvalid(); }},
      this);
  today = new TodayListPart(services, *portBindings, session_, todayListHooks(), this);
  favorites = new FavoritesPart(services, *portBindings, *today, favoritesHooks(), this);
  staticIps = new StaticIpsPart(services, *portBindings, this);
  binding = new BindingPart(
      services, session_, *portBindings, *staticIps,
      {.isIpBilling = [this] { return account->isIpBilling.value(); },
       .storedAccount = [this] { return account->storedAccount(); },
       .chargeBinding =
           [this] {
             const auto less = [](std::optional<int> balance) {
               return balance ? std::optional<int>(*balance - 1) : std::nullopt;
             };
             account->ipBalance = less(account->ipBalance.value());
             account->flowBalance = less(account->flowBalance.value());
             account->FistergetIpsNumber();
             account->getFlowNumber();
           },
       .refreshBalances =
           [this] {
             account->getIpsNumber();
             account->getFlowNumber();
           },
       .reloadLineList = [this] { lines->MaingetLineListRequest(lines->proxyListFilter.value()); },
       .reloadTodayList =
           [this] { today->MgetTodayListRequest(account->isIpBilling.value() ? 0 : 3); },
       .showTodayEntry = [this](const TodayListModel& entry) { today->prependEntry(entry); }},
      this);
  batchBinding = new BatchBindingPart(
      services, session_, *portBindings, *binding,
      {.isSignedIn = [this] { return account->isLogin.value(); },
       .isIpBilling = [this] { return account->isIpBilling.value(); },
       .storedAccount = [this] { return account->storedAccount(); },
       .lineFilter = [this] { return lines->proxyListFilter.value(); },
       .showBatchBindTip =
           [this](bool shown) { chrome.setOpen(RootPageChrome::Overlay::GroupTip, shown); },
       .askIpBalance =
           [this](AccountPart::Yield done) { account->getIpsNumber(true, false, std::move(done)); },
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
       .refreshBalances =
           [this] {
             account->getIpsNumber();
             account->getFlowNumber();
           },
       .reloadLineList =
           [this] { lines->MaingetLineListRequest(lines->proxyListFilter.value(), true); }},
      this);
  portMenu = new PortMenuPart(
      services, *portBindings, *binding, *batchBinding,
      {.isIpBilling = [this] { return account->isIpBilling.value(); },
       .closeMenus = [this] { menus->closeAllPopupView(); },
       .showBatchBindTip = [this] { chrome.open(RootPageChrome::Overlay::GroupTip); },
       .askIpBalance =
           [this](AccountPart::Yield done) { account->getIpsNumber(true, false, std::move(done)); },
       .askFlowBalance =
           [this](AccountPart::Yield done) { account->getFlowNumber(true, std::move(done)); },
       .refreshBalances =
           [this] {
             account->getIpsNumber();
             account->getFlowNumber();
           },
       .showInsufficientIpBalanceAlert = [this] { dialogs->showInsufficientIpBalanceAlert(); }},
      this);
  providerData = new ProviderDataPart(services, chrome, providerDataHooks(), this);
  lines = new LineListPart(
      services,
      {.isSignedIn = [this] { return account->isLogin.value(); },
       .closeExtractNumMenu = [this] { chrome.close(RootPageChrome::Menu::ExtractNum); },
       .storedAccount = [this] { return account->storedAccount(); }},
      this);
  apiLink = new ApiLinkPart(services, *homeSearchViewModel,
                            {.localAddress = [this] { return localAddress.value(); },
                             .showLoginPage = [this] { dialogs->showLoginPage(); },
                             .jumpBrowser = [this](const QString& url) { pages->jumpBrowser(url); },
                             .updateAutoProxyLink = [this] { autoProxy->updateAutoProxyLink(); }},
                            this);
  autoProxy = new AutoProxyPart(
      services, *homeSearchViewModel, *homeSettingViewModel, *portBindings,
      {.linkOrigin = [this] { return apiLink->linkOrigin(); },
       .isIpBilling = [this] { return account->isIpBilling.value(); },
       .getIpsNumber =
           [this](AccountPart::Yield done) { account->getIpsNumber(true, false, std::move(done)); },
       .showInsufficientIpBalanceAlert = [this] { dialogs->showInsufficientIpBalanceAlert(); },
       .refreshTodayList = [this] { ispProxyBottomViewModel->refreshTodayList(false); },
       .clearTodayList = [this] { today->showEntries(QList<TodayListModel>()); }},
      this);
  account = new AccountPart(services, session_, *portBindings, chrome, accountHooks(), this);
  dialogs = new DialogsPart(services, chrome, *account, this);
  loginViewModel = new LoginViewModel(
      services, *account, [this] { updateUserData(); }, this);
  settingsPane = new SettingsPart(services, chrome, *homeSettingViewModel, *homeSearchViewModel,
                                  *portBindings, *account, this);
  ispProxyBottomViewModel =
      new IspProxyBottomViewModel(services, chrome, *account, *lines, *today, this);
  ispProxyFilterViewModel =
      new IspProxyFilterViewModel(services, chrome, *homeSearchViewModel, *lines, *today,
                                  *favorites, *ispProxyBottomViewModel, this);
  navigation = new NavigationPart(
      chrome, *menus, *leftNavigationViewModel, *ispProxyTopNavigationViewModel,
      *apiProxyTopNavigationViewModel,
      {.restoreTabFilter =
           [this](int tab) { KIVProxyTypeSwitchUtil::kivProxyTypeClick(*this, tab); },
       .reloadFavorites = [this] { favorites->MiangetCollectListRequest(true); }},
      this);
  pages = new ProviderPagesPart(
      services, *account, *providerData, [this] { dialogs->showLoginPage(); }, this);
  personalCenter = new PersonalCenterPart(
      services, *account, chrome, *pages,
      {.showCdkDialog = [this] { dialogs->showCdkViewAlert(); }, .logout = [this] { logout(); }},
      this);
  engineNotices_ = new EngineFreeNotices(*this, services);
  // Until its own engine serves, the window sends the control port nothing:
  // another copy of the program may be listening there.
  forgetEngine(services);
  // Rows the engine refused at the start are tried again at each Refresh.
  connect(ispProxyBottomViewModel, &IspProxyBottomViewModel::refreshed, binding,
          &BindingPart::retryRefusedRebinds);
  // Lines the engine extracted and bound itself take their rows at once.
  connect(&services.udp, &SocketUDPUtils::linesWithPortsReported, portBindings,
          &PortBindings::bindReportedLines);
}

HomePageController::~HomePageController() = default;

QString HomePageController::uuid() const { return getUUID(services_.storage, services_.device); }

void HomePageController::onInit() {
  BaseGetController::onInit();

  homeSettingViewModel->initializeSettings();
  LocalStorage& storage = services_.storage;
  // A sign-in flag without an account to key the lists by: nothing stored is
  // freed or rewritten until a sign-in succeeds.
  const auto signIn = storage.storedSignIn();
  const bool holdLists = signIn == LocalStorage::StoredSignIn::Unreadable;
  if (!holdLists) {
    const bool rebuilt = portBindings->repairUnreadable();
    homeSettingViewModel->portUpdateUsed(true, *portBindings);
    // After the range's own toast, which would replace it at once.
    if (rebuilt) services_.effects.showInfo(trKey("The port table was rebuilt"));
  }

  const auto language = storage.getLanguageModel();
  chrome.setLanguageCode(language ? language->languageCode : QStringLiteral("en"));
  storage.saveEXNum(kStartupExtractionCount);
  providerData->GetHomepatren();

  initWithNetwork();
  navigation->ispProxyTopNavigationClick(1, chrome.isDark().value());

  // Defaults of the extraction-link form and of the auto-proxy form.
  const QString beginPort = storage.getBeginPort();
  FilterModel api = apiLink->apiProxyFilter.value();
  api.port = beginPort;
  api.num = QStringLiteral("10");
  api.format = QStringLiteral("txt");
  apiLink->apiProxyFilter = api;
  homeSearchViewModel->apiPortController.setText(QString::number(services_.engine.apiPort()));
  homeSearchViewModel->apiStartPortController.setText(beginPort);
  homeSearchViewModel->apiExtractNumController.setText(QStringLiteral("10"));
  homeSettingViewModel->autoSwitchTimeController.setText(QStringLiteral("30"));
  homeSettingViewModel->autoBeginPortController.setText(QStringLiteral("40000"));
  homeSettingViewModel->autoPortNumController.setText(QStringLiteral("10"));
  FilterModel autoForm = autoProxy->autoProxyFilter.value();
  autoForm.num = QStringLiteral("10");
  autoForm.port = QStringLiteral("40000");
  autoProxy->autoProxyFilter = autoForm;
  apiLink->updateExtractionLinks();

  homeSearchViewModel->getLocalJsonFile();
  homeSettingViewModel->isLaunchAtStartup = services_.device.launchAtLogin().isEnabled();
  portBindings->load(holdLists);
  autoRefreshModel = storage.getAutoRefreshModel().value_or(AutoRefreshModel{false, 5});
  if (autoRefreshModel.value().isAutoRefresh)
    ispProxyBottomViewModel->startTimer(autoRefreshModel.value());
  ispProxyBottomViewModel->refreshTextController.setText(
      QString::number(autoRefreshModel.value().refreshTime.value_or(5)));

  if (signIn == LocalStorage::StoredSignIn::Usable) {
    const int boundBefore = portBindings->storedBoundRowCount();
    today->AddLoclTodayList();
    const int freed = boundBefore - portBindings->storedBoundRowCount();
    if (freed > 0) services_.effects.showInfo(trKey("%1 expired ports were freed").arg(freed));
  }
  initEventBus();
  account->ChekBM();
}

void HomePageController::initWithNetwork() {
  providerData->configRequest();
  providerData->checkIp();
  providerData->activePopupRequest();

  version = getPackageVersionNum();
  buildNumber = getPackageBuildNum();
  providerData->checkUpdateRequest();
  debugPrint(QStringLiteral("---version-----") + version.value());
  debugPrint(QStringLiteral("---buildNum-----") + buildNumber.value());

  const QString lanAddress = getDeviceIP(services_.device).value_or(QString());
  deviceLanAddress = lanAddress;
  localAddress = lanAddress;

  const std::optional<LoginModel> stored = services_.storage.getLoginModel();
  if (stored) {
    account->loginModel = *stored;
    account->fillSignInFields(*stored);
  } else {
    account->loginEmailController.clear();
    account->loginPasswordController.clear();
  }
  // A flag without a readable record of an account is no sign-in: the
  // lists keyed by its user name can't be told apart from nobody's.
  account->isLogin = services_.storage.getIsLogin();
  if (account->isLogin.value()) account->storedSignInRetry->start();
}

void HomePageController::laterInSession(int delayMs, Done work) {
  session_.later(this, delayMs, std::move(work));
}

// Each table is stored before the pickers reload all three from the store.
void HomePageController::refreshLocationTables() {
  request->getCountryListRequest(whileAlive([this] { homeSearchViewModel->getLocalJsonFile(); }));
  request->getIspListRequest(whileAlive([this](const KeyedLists<IspModel>& table) {
    services_.storage.writeSetting(setting::kIspJson,
                                   model_json::dump(location_tables::keyedTableJson(table)));
    homeSearchViewModel->getLocalJsonFile();
  }));
  request->getZipListRequest(whileAlive(
      [this](const KeyedLists<PostalModel>&) { homeSearchViewModel->getLocalJsonFile(); }));
}

void HomePageController::initEventBus() {
  if (eventBusSubscribed_) return;
  eventBusSubscribed_ = true;
  services_.events.subscribe<ApiHistoryListEvent>(this, [this](const ApiHistoryListEvent&) {
    apiHistoryList = services_.storage.getApiHistoryList().value_or(QList<TodayListModel>());
    try {
      portBindings->dropFreeRowsOutsideRange();
    } catch (const std::exception&) {
      // The rows stay as they were; the next report rebuilds them.
    }
    laterInSession(services_.delays.balanceRefreshMs, [this] {
      account->getIpsNumber();
      account->getFlowNumber();
    });
  });
}

ProviderDataHooks HomePageController::providerDataHooks() {
  return {
      .isSignedIn = [this] { return account->isLogin.value(); },
      .isIpBilling = [this] { return account->isIpBilling.value(); },
      .buildNumber = [this] { return buildNumber.value(); },
      .setEffectiveTime = [this](int seconds) { today->effectiveTime = seconds; },
      .refreshLocations =
          [this] {
            refreshLocationTables();
            lines->MaingetLineListRequest(lines->proxyListFilter.value());
          },
      .refreshToday = [this] { today->MgetTodayListRequest(account->isIpBilling.value() ? 0 : 3); },
      .jumpBrowser = [this](const QString& url) { pages->jumpBrowser(url); },
  };
}

AccountHooks HomePageController::accountHooks() {
  return {
      .showLoginPage = [this] { dialogs->showLoginPage(); },
      .isConfigLoaded = [this] { return providerData->isConfigLoaded.value(); },
      .configModel = [this] { return providerData->configModel.value(); },
      .startProviderTimers = [this] { providerData->_startTimer(); },
      .loadStoredTodayList = [this] { today->AddLoclTodayList(); },
      .loadUserData = [this] { updateUserData(); },
      .loadBulletins = [this] { providerData->XGetHomeMeeage(); },
      .fillFeedbackFields =
          [this](const LoginInfoModel& info) {
            feedbackViewModel->nameController.setText(info.username);
            feedbackViewModel->feedbackEmailController.setText(info.email);
          },
      .updateExtractionLinks = [this] { apiLink->updateExtractionLinks(); },
      .localAddress = [this] { return localAddress.value(); },
      .rebindStoredRows = [this] { binding->setLastPortsSession(); },
      .isAutoProxyRunning = [this] { return homeSearchViewModel->isAutoProxyRunning.value(); },
      .pauseAutoProxy = [this](
                            bool toIpBilling,
                            Done paused) { pauseAutoProxyForBillingSwitch(toIpBilling, paused); },
      .billingModeSwitched = [this] { afterBillingSwitch(); },
  };
}

}  // namespace kiv::ui
