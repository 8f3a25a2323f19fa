// The account session of the home controller: sign-in and sign-out, the
// balances, the billing mode and the start and stop of the local engine.
#include "common/effects.h"
#include "common/shared_state.h"
#include "http/engine_control_client.h"
#include "http/http_exception.h"
#include "http/request_repository.h"
#include "lang/tr.h"
#include "model/decimal_text.h"
#include "pages/home/controller/bind_form.h"
#include "pages/home/controller/engine_start_answer.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/pending_engine_stop.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/stored_sign_in_retry.h"
#include "pages/home/controller/today_list_part.h"
#include "plugin/s5_proxy_plugin.h"
#include "utils/debug_console.h"
#include "utils/local_storage.h"
#include "utils/public_methods.h"
#include "utils/socket_udp_utils.h"

namespace kiv::ui {
namespace {

constexpr int kFailedCode = -1;

void yieldTo(const HomePageController::Yield& done, std::optional<int> value) {
  if (done) done(value);
}

void finish(const HomePageController::Done& done) {
  if (done) done();
}

}  // namespace

void HomePageController::login(Done success) {
  request->login(loginEmailController.text(), loginPasswordController.text(),
                 whileAlive([this](int code, const QString&) {
                   // A repeat after a time-out carries no callback: the dialog that
                   // asked may be gone by then.
                   if (NetError::isTimeout(code)) login();
                 }),
                 whileAlive([this, success = std::move(success)](const LoginModel& model) {
                   signInWith(model, success, false);
                 }));
}

void HomePageController::CheakGoogle(Done success) {
  request->cheakGoogleLogingRequest(
      uuid(), whileAlive([this](int code, const QString&) {
        if (NetError::isTimeout(code)) CheakGoogle();
      }),
      whileAlive([this, success = std::move(success)](const LoginModel& model) {
        signInWith(model, success, true);
      }));
}

void HomePageController::signInWith(const LoginModel& model, Done success, bool fromBrowser) {
  storedSignInRetry->stop();
  LocalStorage& storage = services_.storage;
  storage.saveLoginModel(model);
  loginModel = model;
  storage.saveIsLogin(true);
  isLogin = true;
  // The provider's periodic refreshes run while someone is signed in.
  if (isConfigLoaded.value()) _startTimer();
  // The browser poll is ended by its own success callback; a password
  // sign-in makes a running poll pointless.
  if (!fromBrowser) googleLoginPoll.cancel();
  // A table held unread while nobody could be signed in is rebuilt now.
  portBindings->repairUnreadable();
  // The browser sign-in shows the stored today list before anything else.
  if (fromBrowser) today->AddLoclTodayList();

  const LoginModel stored = storage.getLoginModel().value_or(model);
  loginModel = stored;
  fillSignInFields(stored);
  finish(success);

  updateUserData();
  ChekBM();
  XGetHomeMeeage();
  if (!fromBrowser) today->AddLoclTodayList();
  if (!isProxyStarted) startProxy();
}

void HomePageController::logout() {
  // Work under way for this session (a binding, a batch, the re-binding
  // after a start, a delayed refresh) ends here: it sends and records
  // nothing more, and the next account is not charged for it.
  session_.begin();
  storedSignInRetry->stop();
  isBatchBinding = false;
  // The next account signed in here must not be charged by this one's loop.
  stopAutoProxy();
  stopProviderTimers();
  request->logout();
  services_.storage.saveIsLogin(false);
  isLogin = false;
  ipBalance = 0;
  flowBalance = 0;
  feedbackViewModel->nameController.clear();
  feedbackViewModel->feedbackEmailController.clear();
  // The e-mail stays for the next sign-in; the password goes, so that the
  // next person at this machine cannot reveal it with the eye icon.
  loginPasswordController.clear();
  services_.storage.saveLoginModel(std::nullopt);
  loginModel = LoginModel{};
  isProxyStarted = false;
  portBindings->freeAllPort();
  // The rows are not kept per account and are bound again after the next
  // sign-in: a free that never reached the engine must not leave them bound
  // to this account's lines.
  portBindings->freeAllRows();
  clearShownLists();
  services_.udp.onSocketDone();
  engineStop_->schedule(services_.delays.engineStopMs);
}

void HomePageController::clearShownLists() {
  lineList = QList<LineModel>();
  today->clearShown();
  favorites->clearShown();
  staticIpList = QList<StaticIPModel>();
}

bool HomePageController::askForSignInIfSignedOut(const Yield& done) {
  if (services_.storage.getIsLogin()) return false;
  showLoginPage();
  yieldTo(done, std::nullopt);
  return true;
}

void HomePageController::requestIpBalance(bool isLoading, std::function<void(int)> onCount,
                                          Done again, Yield done) {
  // Only a count that was read is yielded: an answer without one is no
  // balance, and must not look like an empty one.
  auto read = std::make_shared<std::optional<int>>();
  // A balance that answers after a sign-out is the signed-out account's.
  const AccountSession::Id session = session_.current();
  request->getIpsNumberRequest(
      whileAlive([this, session, again = std::move(again)](int code, const QString&) {
        if (!session_.isCurrent(session)) return;
        if (code == kFailedCode) isBalanceFailed = true;
        if (NetError::isTimeout(code)) again();
      }),
      isLoading, whileAlive([this, session, read, onCount = std::move(onCount)](int count) {
        if (!session_.isCurrent(session)) return;
        *read = count;
        ipBalance = count;
        isBalanceFailed = false;
        onCount(count);
      }),
      whileAlive([read, done = std::move(done)](int) { yieldTo(done, *read); }));
}

void HomePageController::getIpsNumber(bool isLoading, bool isShowSuccessLoading, Yield done) {
  if (askForSignInIfSignedOut(done)) return;
  requestIpBalance(
      isLoading,
      [this, isLoading, isShowSuccessLoading](int count) {
        if (isLoading && isShowSuccessLoading) {
          services_.effects.showSuccess(
              trKey("The number of remaining IPs was successfully obtained"));
        }
        if (isIpBilling.value()) currentBalance = count;
      },
      [this] { getIpsNumber(); }, std::move(done));
}

void HomePageController::FistergetIpsNumber(Yield done) {
  if (askForSignInIfSignedOut(done)) return;
  requestIpBalance(
      false, [](int) {}, [this] { FistergetIpsNumber(); }, std::move(done));
}

void HomePageController::getFlowNumber(bool isloading, Yield done) {
  if (askForSignInIfSignedOut(done)) return;
  auto read = std::make_shared<std::optional<int>>();
  const AccountSession::Id session = session_.current();
  request->getFlowNumberRequest(
      whileAlive([this, session](int code, const QString&) {
        if (session_.isCurrent(session) && NetError::isTimeout(code)) getFlowNumber();
      }),
      isloading, whileAlive([this, session, read](int balance) {
        if (!session_.isCurrent(session)) return;
        *read = balance;
        flowBalance = balance;
        isBalanceFailed = false;
        if (!isIpBilling.value()) currentBalance = balance;
      }),
      whileAlive([read, done = std::move(done)](int) { yieldTo(done, *read); }));
}

void HomePageController::ChekBM(Done done) {
  const int mode = services_.storage.LocaGetDefualDM();
  defaultBillingMode = mode;
  const bool ipBilling = mode == 0;
  billingType = ipBilling ? QStringLiteral("1") : QStringLiteral("2");
  isFlowBilling = !ipBilling;
  // The rest of the mode shows once its balance is known, unless the
  // customer has switched modes while the balance was on its way.
  auto settle = [this, ipBilling, switches = billingSwitchCount,
                 done = std::move(done)](std::optional<int> balance) {
    if (switches != billingSwitchCount) {
      finish(done);
      return;
    }
    if (balance) currentBalance = *balance;
    balanceUnit = ipBilling ? QStringLiteral("IPS") : QStringLiteral("G");
    isIpBilling = ipBilling;
    defaultBillingCode = ipBilling ? QStringLiteral("0") : QStringLiteral("1");
    services_.shared.ipBillingActive = ipBilling;
    updateExtractionLinks();
    finish(done);
  };
  if (ipBilling) {
    getIpsNumber(false, true, std::move(settle));
  } else {
    getFlowNumber(false, std::move(settle));
  }
}

void HomePageController::updateUserData() {
  refreshLocationTables();
  MaingetLineListRequest(proxyListFilter.value(), true);
  getIpsNumber();
  getFlowNumber();
  today->MgetTodayListRequest(isIpBilling.value() ? 0 : 3);
  favorites->MiangetCollectListRequest();
  loadStaticProxyList();
}

void HomePageController::startProxy(Done done) {
  if (isProxyStarted) {
    debugPrint(QStringLiteral("startProxy skipped: proxy already running"));
    finish(done);
    return;
  }
  // Set before the first wait, so two sign-ins in a row start the engine once.
  isProxyStarted = true;
  if (!services_.storage.getIsLogin()) {
    isProxyStarted = false;
    showLoginPage();
    finish(done);
    return;
  }
  const AccountSession::Id session = session_.current();
  FistergetIpsNumber([this, session, done = std::move(done)](std::optional<int>) mutable {
    getFlowNumber(false, [this, session, done = std::move(done)](std::optional<int>) {
      // Signed out meanwhile: the next sign-in starts its own engine.
      if (!session_.isCurrent(session)) {
        finish(done);
        return;
      }
      const LoginInfoModel info = storedAccount();

      // An effective time that is not a positive whole number goes as none
      // (0): it must not keep the engine from starting.
      const ProxyStartValues values{
          .effectiveTime = configModel.value().effectiveSeconds().seconds.value_or(0),
          .innerIp = localAddress.value(),
          .password = decipheredOrSelf(info.pwd),
          .portNum = readDecimalInteger(services_.storage.getPortNum()).value_or(0),
          .startPort = readDecimalInteger(services_.storage.getBeginPort()).value_or(0),
          .userBalanceIpT = ipBalance.value(),
          .username = info.username,
          .uuid = uuid(),
      };
      // The engine listens only on the address it starts with (on every
      // interface when that is empty, and so on loopback too): its calls go
      // there, whatever the local-address menu shows later.
      services_.engine.setHost(values.innerIp.isEmpty() ? QStringLiteral("127.0.0.1")
                                                        : values.innerIp);
      updateExtractionLinks();
      // A sign-out's stop still due belongs to the engine before this one.
      engineStop_->sendBeforeStart();
      services_.channel.startProxy(
          values, whileAlive([this, session, done](const EngineStartAnswer& answer) {
            // A start answered after a sign-out belongs to no session: its
            // engine is stopped by the sign-out's stop.
            if (!session_.isCurrent(session)) {
              finish(done);
              return;
            }
            if (!takeEngineStart(services_, answer)) {
              // Nothing is bound again at a port this program does not serve.
              isProxyStarted = false;
              finish(done);
              return;
            }
            // The stored rows are bound again once the engine had time to
            // listen (while this session lasts).
            QTimer::singleShot(services_.delays.rebindAfterStartMs, this, [this, session] {
              if (session_.isCurrent(session)) setLastPortsSession();
            });
            services_.udp.waitUDPMsg();
            finish(done);
          }));
    });
  });
}

void HomePageController::closeProxy() { services_.channel.closeProxy(); }

}  // namespace kiv::ui
