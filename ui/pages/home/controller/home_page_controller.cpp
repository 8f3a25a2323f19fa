#include "pages/home/controller/home_page_controller.h"

#include <algorithm>

#include "common/effects.h"
#include "http/location_tables.h"
#include "http/request_repository.h"
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/api_link_part.h"
#include "pages/home/controller/auto_proxy_part.h"
#include "pages/home/controller/navigation_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/stored_today_lists.h"
#include "pages/home/controller/today_list_part.h"
#include "utils/debug_console.h"
#include "utils/event_bus.h"
#include "utils/local_storage.h"
#include "utils/platform/device_info.h"
#include "utils/public_methods.h"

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
      services_(services),
      storedToday_(std::make_unique<StoredTodayLists>(services.storage)) {
  // In this order: see home_page_controller_wiring.cpp.
  makeAccountParts();
  makeListParts();
  makeFormParts();
  makePageParts();
  connectParts();
  // Until its own engine serves, the window sends the control port nothing:
  // another copy of the program may be listening there.
  forgetEngine(services);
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
  apiLink->fillFormDefaults(storage.getBeginPort());
  autoProxy->fillFormDefaults();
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

  // A flag without a readable record of an account is no sign-in: the
  // lists keyed by its user name can't be told apart from nobody's.
  account->restoreStoredSignIn();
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
    laterInSession(services_.delays.balanceRefreshMs, [this] { account->refreshBalances(); });
  });
}

}  // namespace kiv::ui
