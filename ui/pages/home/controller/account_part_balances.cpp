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
        if (code == kFailedCode) isBalanceFailed = true;
        if (NetError::isTimeout(code)) again();
      }),
      isLoading, whileAlive([this, session, read, onCount = std::move(onCount)](int count) {
        if (!session_.isCurrent(session)) return;
        *read = count;
        ipBalance = count;
        isBalanceFailed = false;
        passBalanceToEngine(count);
        onCount(count);
      }),
      whileAlive([read, done = std::move(done)](int) { yieldTo(done, *read); }));
}

// The engine checks extractions against its own count, set at its start:
// every balance read while it runs follows top-ups, refunds and charges.
void AccountPart::passBalanceToEngine(int count) {
  if (!isProxyStarted) return;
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
        if (isIpBilling.value()) currentBalance = count;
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
        flowBalance = balance;
        isBalanceFailed = false;
        if (!isIpBilling.value()) currentBalance = balance;
      }),
      whileAlive([read, done = std::move(done)](int) { yieldTo(done, *read); }));
}

void AccountPart::reloadBalances() {
  getFlowNumber(false);
  getIpsNumber(true);
}

void AccountPart::ChekBM(Done done) {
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
      if (done) done();
      return;
    }
    if (balance) currentBalance = *balance;
    balanceUnit = ipBilling ? QStringLiteral("IPS") : QStringLiteral("G");
    isIpBilling = ipBilling;
    defaultBillingCode = ipBilling ? QStringLiteral("0") : QStringLiteral("1");
    services_.shared.ipBillingActive = ipBilling;
    hooks_.updateExtractionLinks();
    if (done) done();
  };
  if (ipBilling) {
    getIpsNumber(false, true, std::move(settle));
  } else {
    getFlowNumber(false, std::move(settle));
  }
}

void AccountPart::switchBillingMode(bool toIpBilling) {
  if (!hooks_.isAutoProxyRunning()) {
    applyBillingMode(toIpBilling);
    return;
  }
  hooks_.pauseAutoProxy(toIpBilling, [this, toIpBilling] { applyBillingMode(toIpBilling); });
}

void AccountPart::applyBillingMode(bool toIpBilling) {
  ++billingSwitchCount;
  billingType = toIpBilling ? QStringLiteral("1") : QStringLiteral("2");
  isIpBilling = toIpBilling;
  services_.shared.ipBillingActive = toIpBilling;
  isFlowBilling = !toIpBilling;
  currentBalance = toIpBilling ? ipBalance.value() : flowBalance.value();
  chrome_.close(RootPageChrome::Menu::BillingPanel);
  balanceUnit = toIpBilling ? QStringLiteral("IPS") : QStringLiteral("G");
  isBillingSwitching = true;
  hooks_.billingModeSwitched();
}

}  // namespace kiv::ui
