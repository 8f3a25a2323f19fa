// The account's balances and its billing mode.
#include "common/effects.h"
#include "common/services.h"
#include "common/shared_state.h"
#include "http/engine_control_client.h"
#include "http/http_exception.h"
#include "http/request_repository.h"
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "utils/debug_console.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

constexpr int kFailedCode = -1;

void yieldTo(const AccountPart::Yield& done, std::optional<int> value) {
  if (done) done(value);
}

}  // namespace

bool AccountPart::askForSignInIfSignedOut(const Yield& done) {
  if (services_.storage.getIsLogin()) return false;
  hooks_.showLoginPage();
  yieldTo(done, std::nullopt);
  return true;
}

void AccountPart::requestIpBalance(bool isLoading, std::function<void(int)> onCount, Done again,
                                   Yield done) {
  // Only a count that was read is yielded: an answer without one is no
  // balance, and must not look like an empty one.
  auto read = std::make_shared<std::optional<int>>();
  // A balance that answers after a sign-out is the signed-out account's.
  const AccountSession::Id session = session_.current();
  services_.repository.getIpsNumberRequest(
      whileAlive([this, session, again = std::move(again)](int code, const QString&) {
        if (!session_.isCurrent(session)) return;
        if (code == kFailedCode) isBalanceFailed_ = true;
        if (NetError::isTimeout(code)) again();
      }),
      isLoading, whileAlive([this, session, read, onCount = std::move(onCount)](int count) {
        if (!session_.isCurrent(session)) return;
        *read = count;
        ipBalance_ = count;
        isBalanceFailed_ = false;
        passBalanceToEngine(count);
        onCount(count);
      }),
      whileAlive([read, done = std::move(done)](int) { yieldTo(done, *read); }));
}

// The engine checks extractions against its own count, set at its start:
// every balance read while it runs follows top-ups, refunds and charges.
void AccountPart::passBalanceToEngine(int count) {
  if (!isProxyStarted_) return;
  services_.engine.refreshUserIpBalance(
      count,
      [](int code, const QString& message) {
        debugPrint(QStringLiteral("[balance] the engine's count not updated code=%1 msg=%2")
                       .arg(code)
                       .arg(message));
      },
      [](const EngineAnswer&) {});
}

void AccountPart::getIpsNumber(bool isLoading, bool isShowSuccessLoading, Yield done) {
  if (askForSignInIfSignedOut(done)) return;
  requestIpBalance(
      isLoading,
      [this, isLoading, isShowSuccessLoading](int count) {
        if (isLoading && isShowSuccessLoading) {
          services_.effects.showSuccess(
              trKey("The number of remaining IPs was successfully obtained"));
        }
        if (isIpBilling_.value()) currentBalance_ = count;
      },
      [this] { getIpsNumber(); }, std::move(done));
}

void AccountPart::FistergetIpsNumber(Yield done) {
  if (askForSignInIfSignedOut(done)) return;
  requestIpBalance(
      false, [](int) {}, [this] { FistergetIpsNumber(); }, std::move(done));
}

void AccountPart::getFlowNumber(bool isloading, Yield done) {
  if (askForSignInIfSignedOut(done)) return;
  auto read = std::make_shared<std::optional<int>>();
  const AccountSession::Id session = session_.current();
  services_.repository.getFlowNumberRequest(
      whileAlive([this, session](int code, const QString&) {
        if (session_.isCurrent(session) && NetError::isTimeout(code)) getFlowNumber();
      }),
      isloading, whileAlive([this, session, read](int balance) {
        if (!session_.isCurrent(session)) return;
        *read = balance;
        flowBalance_ = balance;
        isBalanceFailed_ = false;
        if (!isIpBilling_.value()) currentBalance_ = balance;
      }),
      whileAlive([read, done = std::move(done)](int) { yieldTo(done, *read); }));
}

void AccountPart::reloadBalances() {
  getFlowNumber(false);
  getIpsNumber(true);
}

void AccountPart::refreshBalances() {
  getIpsNumber();
  getFlowNumber();
}

void AccountPart::askIpBalance(Yield done) { getIpsNumber(true, false, std::move(done)); }

void AccountPart::ChekBM(Done done) {
  const int mode = services_.storage.LocaGetDefualDM();
  defaultBillingMode_ = mode;
  const bool ipBilling = mode == 0;
  billingType_ = ipBilling ? QStringLiteral("1") : QStringLiteral("2");
  isFlowBilling_ = !ipBilling;
  // The rest of the mode shows once its balance is known, unless the
  // customer has switched modes while the balance was on its way.
  auto settle = [this, ipBilling, switches = billingSwitchCount_,
                 done = std::move(done)](std::optional<int> balance) {
    if (switches != billingSwitchCount_) {
      if (done) done();
      return;
    }
    if (balance) currentBalance_ = *balance;
    balanceUnit_ = ipBilling ? QStringLiteral("IPS") : QStringLiteral("G");
    isIpBilling_ = ipBilling;
    defaultBillingCode_ = ipBilling ? QStringLiteral("0") : QStringLiteral("1");
    services_.shared.ipBillingActive = ipBilling;
    emit linkOriginChanged();
    if (done) done();
  };
  if (ipBilling) {
    getIpsNumber(false, true, std::move(settle));
  } else {
    getFlowNumber(false, std::move(settle));
  }
}

void AccountPart::switchBillingMode(bool toIpBilling) {
  hooks_.pauseAutoProxy(toIpBilling, [this, toIpBilling] { applyBillingMode(toIpBilling); });
}

void AccountPart::applyBillingMode(bool toIpBilling) {
  ++billingSwitchCount_;
  billingType_ = toIpBilling ? QStringLiteral("1") : QStringLiteral("2");
  isIpBilling_ = toIpBilling;
  services_.shared.ipBillingActive = toIpBilling;
  isFlowBilling_ = !toIpBilling;
  currentBalance_ = toIpBilling ? ipBalance_.value() : flowBalance_.value();
  chrome_.close(RootPageChrome::Menu::BillingPanel);
  balanceUnit_ = toIpBilling ? QStringLiteral("IPS") : QStringLiteral("G");
  emit billingModeSwitched();
}

void AccountPart::chargeBinding() {
  const auto less = [](std::optional<int> balance) {
    return balance ? std::optional<int>(*balance - 1) : std::nullopt;
  };
  ipBalance_ = less(ipBalance_.value());
  flowBalance_ = less(flowBalance_.value());
  FistergetIpsNumber();
  getFlowNumber();
}

void AccountPart::chooseDefaultBilling(int mode) {
  defaultBillingCode_ = mode == 0 ? QStringLiteral("0") : QStringLiteral("1");
  defaultBillingMode_ = mode == 0 ? 0 : 1;
}

}  // namespace kiv::ui
