#include "pages/home/controller/home_page_controller.h"

#include "common/effects.h"

#include <algorithm>
#include "http/engine_control_client.h"
#include "http/http_exception.h"
#include "http/location_tables.h"
#include "http/request_repository.h"
#include "lang/tr.h"
#include "model/decimal_text.h"
#include "pages/home/controller/auto_proxy_runner.h"
#include "pages/home/controller/bind_form.h"
#include "pages/home/controller/engine_free_notices.h"
#include "pages/home/controller/engine_start_answer.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/pending_engine_stop.h"
#include "pages/home/controller/port_bindings.h"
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

constexpr int kDefaultEffectiveTime = 86400;
constexpr int kStartupExtractionCount = 100;
constexpr qint64 kShortestPeriodSeconds = 1;
constexpr qint64 kLongestPeriodSeconds = 86400;

// A refresh period the provider chose, in seconds, as a timer interval: at
// least a second (no busy loop) and at most a day (no overflow).
int providerPeriodMs(qint64 seconds) {
  return static_cast<int>(std::clamp(seconds, kShortestPeriodSeconds, kLongestPeriodSeconds) *
                          1000);
}

}  // namespace

HomePageController::HomePageController(Services& services, QObject* parent)
    : BaseGetController(services.repository, parent),
      leftNavigationViewModel(new LeftNavigationViewModel(this)),
      homeSearchViewModel(new HomeSearchViewModel(services.storage, this)),
      homeSettingViewModel(new HomeSettingViewModel(services, this)),
      feedbackViewModel(new FeedbackViewModel(services, this)),
      ispProxyTopNavigationViewModel(new IspProxyTopNavigationViewModel(this)),
      apiProxyTopNavigationViewModel(new ApiProxyTopNavigationViewModel(this)),
      ispProxyFilterViewModel(new IspProxyFilterViewModel(this)),
      ispProxyBottomViewModel(new IspProxyBottomViewModel(this)),
      loginViewModel(new LoginViewModel(services, this)),
      services_(services) {
  portBindings = new PortBindings(services, this);
  today = new TodayListPart(services, *portBindings, session_, todayListHooks(), this);
  favorites = new FavoritesPart(services, *portBindings, *today, favoritesHooks(), this);
  autoProxyRunner = new AutoProxyRunner(*this, services);
  // Until the stop goes out, a binding answered late can still be freed.
  engineStop_ = new PendingEngineStop(
      services.channel, [&services] { forgetEngine(services); }, this);
  engineNotices_ = new EngineFreeNotices(*this, services);
  storedSignInRetry = new StoredSignInRetry(
      services, [this](const LoginModel& model) { signInWith(model, {}, false); },
      // The window reads as signed out until the stored sign-in succeeds.
      [this] { isLogin = false; }, this);
  // Until its own engine serves, the window sends the control port nothing:
  // another copy of the program may be listening there.
  forgetEngine(services);
  // Lines the engine extracted and bound itself take their rows at once.
  connect(&services.udp, &SocketUDPUtils::linesWithPortsReported, portBindings,
          &PortBindings::bindReportedLines);
  connect(portBindings, &PortBindings::portFreed, this, &HomePageController::onPortFreed);
  connect(portBindings, &PortBindings::allPortsFreed, this, &HomePageController::onAllPortsFreed);
}

HomePageController::~HomePageController() = default;

QString HomePageController::uuid() const { return getUUID(services_.storage, services_.device); }

LoginInfoModel HomePageController::storedAccount() const {
  return services_.storage.getLoginModel().value_or(LoginModel{}).info.value_or(LoginInfoModel{});
}

void HomePageController::onInit() {
  BaseGetController::onInit();

  homeSettingViewModel->initializeSettings();
  LocalStorage& storage = services_.storage;
  // A sign-in flag without an account to key the lists by: nothing stored is
  // freed or rewritten until a sign-in succeeds.
  const auto signIn = storage.storedSignIn();
  const bool holdLists = signIn == LocalStorage::StoredSignIn::Unreadable;
  if (!holdLists) {
    portBindings->repairUnreadable();
    homeSettingViewModel->portUpdateUsed(true, *portBindings);
  }

  const auto language = storage.getLanguageModel();
  chrome.languageCode = language ? language->languageCode : QStringLiteral("en");
  storage.saveEXNum(kStartupExtractionCount);
  GetHomepatren();

  initWithNetwork();
  ispProxyTopNavigationClick(1, chrome.isDark.value());

  // Defaults of the extraction-link form and of the auto-proxy form.
  const QString beginPort = storage.getBeginPort();
  FilterModel api = apiProxyFilter.value();
  api.port = beginPort;
  api.num = QStringLiteral("10");
  api.format = QStringLiteral("txt");
  apiProxyFilter = api;
  homeSearchViewModel->apiPortController.setText(QString::number(services_.engine.apiPort()));
  homeSearchViewModel->apiStartPortController.setText(beginPort);
  homeSearchViewModel->apiExtractNumController.setText(QStringLiteral("10"));
  homeSettingViewModel->autoSwitchTimeController.setText(QStringLiteral("30"));
  homeSettingViewModel->autoBeginPortController.setText(QStringLiteral("40000"));
  homeSettingViewModel->autoPortNumController.setText(QStringLiteral("10"));
  FilterModel autoProxy = autoProxyFilter.value();
  autoProxy.num = QStringLiteral("10");
  autoProxy.port = QStringLiteral("40000");
  autoProxyFilter = autoProxy;
  updateExtractionLinks();

  homeSearchViewModel->getLocalJsonFile();
  homeSettingViewModel->isLaunchAtStartup = services_.device.launchAtLogin().isEnabled();
  portBindings->load(holdLists);
  autoRefreshModel = storage.getAutoRefreshModel().value_or(AutoRefreshModel{false, 5});
  if (autoRefreshModel.value().isAutoRefresh) ispProxyBottomViewModel->startTimer(*this);
  ispProxyBottomViewModel->refreshTextController.setText(
      QString::number(autoRefreshModel.value().refreshTime.value_or(5)));

  if (signIn == LocalStorage::StoredSignIn::Usable) {
    const int boundBefore = portBindings->storedBoundRowCount();
    today->AddLoclTodayList();
    const int freed = boundBefore - portBindings->storedBoundRowCount();
    if (freed > 0) services_.effects.showInfo(trKey("%1 expired ports were freed").arg(freed));
  }
  initEventBus();
  ChekBM();
}

void HomePageController::initWithNetwork() {
  configRequest();
  checkIp();
  activePopupRequest();

  version = getPackageVersionNum();
  buildNumber = getPackageBuildNum();
  checkUpdateRequest();
  debugPrint(QStringLiteral("---version-----") + version.value());
  debugPrint(QStringLiteral("---buildNum-----") + buildNumber.value());

  const QString lanAddress = getDeviceIP(services_.device).value_or(QString());
  deviceLanAddress = lanAddress;
  localAddress = lanAddress;

  const std::optional<LoginModel> stored = services_.storage.getLoginModel();
  if (stored) {
    loginModel = *stored;
    fillSignInFields(*stored);
  } else {
    loginEmailController.clear();
    loginPasswordController.clear();
  }
  // A flag without a readable record of an account is no sign-in: the
  // lists keyed by its user name can't be told apart from nobody's.
  isLogin = services_.storage.getIsLogin();
  if (isLogin.value()) storedSignInRetry->start();
}

void HomePageController::configRequest() {
  request->configRequest(
      whileAlive([this](int code, const QString&) {
        if (code == NetError::kTimeout) configRequest();
      }),
      whileAlive([this](const ConfigModel& model) {
        configModel = model;
        isConfigLoaded = true;
        const ConfigModel::Seconds effective = model.effectiveSeconds();
        today->effectiveTime = effective.seconds.value_or(kDefaultEffectiveTime);
        if (!effective.seconds) {
          debugPrint(
              QStringLiteral("[config] ") + effective.reason +
              QStringLiteral("; today entries stay usable for %1 s").arg(today->effectiveTime));
        }
        _startTimer();
      }));
}

void HomePageController::_startTimer() {
  if (!isLogin.value()) return;
  const std::optional<int> period = configModel.value().flush_country;
  if (period && !locationRefreshTimer_) {
    locationRefreshTimer_ = std::make_unique<QTimer>();
    locationRefreshTimer_->setInterval(providerPeriodMs(*period));
    connect(locationRefreshTimer_.get(), &QTimer::timeout, this, [this] {
      refreshLocationTables();
      MaingetLineListRequest(proxyListFilter.value());
    });
    locationRefreshTimer_->start();
  }
  const std::optional<int> todayPeriod = configModel.value().flush_today;
  if (todayPeriod) today->startRefreshTimer(providerPeriodMs(*todayPeriod));
}

void HomePageController::stopProviderTimers() {
  locationRefreshTimer_.reset();
  today->stopRefreshTimer();
}

void HomePageController::laterInSession(int delayMs, Done work) {
  QTimer::singleShot(delayMs, this, [this, session = session_.current(), work = std::move(work)] {
    if (session_.isCurrent(session)) work();
  });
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
      getIpsNumber();
      getFlowNumber();
    });
  });
}

void HomePageController::fillSignInFields(const LoginModel& model) {
  const LoginInfoModel info = model.info.value_or(LoginInfoModel{});
  loginEmailController.setText(info.email);
  loginPasswordController.setText(decipheredOrSelf(info.pwd));
  feedbackViewModel->nameController.setText(info.username);
  feedbackViewModel->feedbackEmailController.setText(info.email);
}

void HomePageController::showLoginPage() {
  QTimer::singleShot(0, this, [this] { services_.effects.openDialog(DialogKind::SignIn); });
}

void HomePageController::jumpBrowser(const QString& url) {
  if (url.isEmpty()) return;
  // Addresses come from the provider too: only web pages may open.
  if (!services_.effects.openInBrowser(QUrl(url))) {
    debugPrint(QStringLiteral("[jumpBrowser] not opened: ") + url);
  }
}

}  // namespace kiv::ui
