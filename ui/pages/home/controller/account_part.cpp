// The account's sign-in and sign-out, and its dialogs: browser sign-in and
// CD-key redeem.
#include "pages/home/controller/account_part.h"

#include <QUrl>

#include "common/effects.h"
#include "common/macro.h"
#include "common/services.h"
#include "http/http_exception.h"
#include "http/request_repository.h"
#include "lang/tr.h"
#include "pages/home/controller/bind_form.h"
#include "pages/home/controller/engine_start_answer.h"
#include "pages/home/controller/pending_engine_stop.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/stored_sign_in_retry.h"
#include "pages/home/viewmodel/dialog_fields.h"
#include "utils/debug_console.h"
#include "utils/local_storage.h"
#include "utils/public_methods.h"

namespace kiv::ui {

AccountPart::AccountPart(Services& services, AccountSession& session, PortBindings& portBindings,
                         RootPageChrome& chrome, DialogFields& fields,
                         const QProperty<QString>& localAddress, AccountHooks hooks,
                         QObject* parent)
    : QObject(parent),
      services_(services),
      session_(session),
      portBindings_(portBindings),
      chrome_(chrome),
      fields_(fields),
      localAddress_(localAddress),
      hooks_(std::move(hooks)) {
  // Until the stop goes out, a binding answered late can still be freed.
  engineStop_ = new PendingEngineStop(
      services.channel, [&services] { forgetEngine(services); }, this);
  storedSignInRetry_ = new StoredSignInRetry(
      services, [this](const LoginModel& model) { signInWith(model, {}, false); },
      // The window reads as signed out until the stored sign-in succeeds.
      [this] { isLogin_ = false; }, this);
}

AccountPart::~AccountPart() = default;

LoginInfoModel AccountPart::storedAccount() const {
  return services_.storage.getLoginModel().value_or(LoginModel{}).info.value_or(LoginInfoModel{});
}

void AccountPart::login(Done success) {
  services_.repository.login(
      fields_.loginEmailController.text(), fields_.loginPasswordController.text(),
      whileAlive([this](int code, const QString&) {
        // A repeat after a time-out carries no callback: the dialog that
        // asked may be gone by then.
        if (NetError::isTimeout(code)) login();
      }),
      whileAlive([this, success = std::move(success)](const LoginModel& model) {
        signInWith(model, success, false);
      }));
}

void AccountPart::CheakGoogle(Done success) {
  services_.repository.cheakGoogleLogingRequest(
      getUUID(services_.storage, services_.device), whileAlive([this](int code, const QString&) {
        if (NetError::isTimeout(code)) CheakGoogle();
      }),
      whileAlive([this, success = std::move(success)](const LoginModel& model) {
        signInWith(model, success, true);
      }));
}

void AccountPart::signInWith(const LoginModel& model, Done success, bool fromBrowser) {
  storedSignInRetry_->stop();
  LocalStorage& storage = services_.storage;
  storage.saveLoginModel(model);
  loginModel_ = model;
  storage.saveIsLogin(true);
  isLogin_ = true;
  // The provider's periodic refreshes run while someone is signed in.
  emit signedIn();
  // The browser poll is ended by its own success callback; a password
  // sign-in makes a running poll pointless.
  if (!fromBrowser) googleLoginPoll_.cancel();
  // A table held unread while nobody could be signed in is rebuilt now.
  if (portBindings_.repairUnreadable()) {
    services_.effects.showInfo(trKey("The port table was rebuilt"));
  }
  // The browser sign-in shows the stored today list before anything else.
  if (fromBrowser) hooks_.loadStoredTodayList();

  const LoginModel stored = storage.getLoginModel().value_or(model);
  loginModel_ = stored;
  fillSignInFields(stored);
  if (success) success();

  hooks_.loadUserData();
  ChekBM();
  hooks_.loadBulletins();
  if (!fromBrowser) hooks_.loadStoredTodayList();
  if (!isProxyStarted_) startProxy();
}

void AccountPart::signOut() {
  services_.repository.logout();
  services_.storage.saveIsLogin(false);
  isLogin_ = false;
  ipBalance_ = std::nullopt;
  flowBalance_ = std::nullopt;
  // The top bar shows this one: the next account's must not show it.
  currentBalance_ = std::nullopt;
  // The e-mail stays for the next sign-in; the password goes, so that the
  // next person at this machine cannot reveal it with the eye icon.
  fields_.loginPasswordController.clear();
  services_.storage.saveLoginModel(std::nullopt);
  loginModel_ = LoginModel{};
  isProxyStarted_ = false;
}

void AccountPart::scheduleEngineStop() { engineStop_->schedule(services_.delays.engineStopMs); }

void AccountPart::fillSignInFields(const LoginModel& model) {
  const LoginInfoModel info = model.info.value_or(LoginInfoModel{});
  fields_.loginEmailController.setText(info.email);
  fields_.loginPasswordController.setText(decipheredOrSelf(info.pwd));
  hooks_.fillFeedbackFields(info);
}

void AccountPart::restoreStoredSignIn() {
  const std::optional<LoginModel> stored = services_.storage.getLoginModel();
  if (stored) {
    loginModel_ = *stored;
    fillSignInFields(*stored);
  } else {
    fields_.loginEmailController.clear();
    fields_.loginPasswordController.clear();
  }
  isLogin_ = services_.storage.getIsLogin();
  if (isLogin_.value()) storedSignInRetry_->start();
}

void AccountPart::acceptRegistration(const LoginModel& model) {
  services_.storage.saveLoginModel(model);
  services_.storage.saveIsLogin(true);
  loginModel_ = model;
  isLogin_ = true;
}

void AccountPart::retryStoredSignInNow() { storedSignInRetry_->retryNow(); }

void AccountPart::stopStoredSignInRetry() { storedSignInRetry_->stop(); }

void AccountPart::signInWithBrowser(Done closeDialog) {
  // The identifier goes into the address as it is.
  const QUrl page(browserSignInUrl() + QStringLiteral("?device=") +
                  getUUID(services_.storage, services_.device));
  // A browser may take the address and still fail to show it: from the log
  // the customer can open it by hand.
  debugPrint(QStringLiteral("[GoogleLogin] opening ") + page.toString());
  if (!services_.effects.openInBrowser(page)) {
    // Without the page nobody can finish the sign-in, so nothing polls.
    services_.effects.showError(trKey("Could not open the browser"));
    return;
  }
  googleLoginPoll_.start([this, closeDialog = std::move(closeDialog)] {
    CheakGoogle(whileAlive([this, closeDialog] {
      if (closeDialog) closeDialog();
      googleLoginPoll_.cancel();
    }));
  });
}

void AccountPart::exchangeCdk() {
  const QString key = fields_.cdkController.text();
  if (key.isEmpty()) {
    services_.effects.showInfo(trKey("please enter the Cdkey redeem code"));
    return;
  }
  services_.repository.exchangeCdkRequest(
      key, whileAlive([this] {
        services_.effects.closeTopDialog();
        services_.effects.showSuccess(trKey("Exchange successfully"));
        getIpsNumber();
      }));
}

}  // namespace kiv::ui
