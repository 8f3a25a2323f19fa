#pragma once

#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QString>

#include <functional>
#include <optional>

#include "model/config_model.h"
#include "model/login_model.h"
#include "pages/home/controller/account_session.h"
#include "pages/home/controller/google_login_poll.h"

namespace kiv::ui {

class PendingEngineStop;
class PortBindings;
struct DialogFields;
class RootPageChrome;
class StoredSignInRetry;
struct Services;

// What the account asks of the rest of the home page; the controller fills
// these. Hooks, not signals: each is a step that must run at its place in a
// sign-in, a balance read or a billing switch, and each reaches the
// controller's view models or a part made after the account (which is made
// first, since every other part reads it).
struct AccountHooks {
  using Done = std::function<void()>;
  // Opens the sign-in dialog on the next turn of the event loop.
  Done showLoginPage;
  // The stored today list into the today list.
  Done loadStoredTodayList;
  // The signed-in user's tables and balances.
  Done loadUserData;
  // The bulletins after a sign-in.
  Done loadBulletins;
  // The feedback form's name and e-mail from the signed-in account.
  std::function<void(const LoginInfoModel&)> fillFeedbackFields;
  // A billing switch: a running auto-proxy loop is asked whether it may
  // pause first; `paused` runs once it has, or at once when none runs.
  std::function<void(bool toIpBilling, Done paused)> pauseAutoProxy;
};

// The account of the home page: sign-in and sign-out, the balances, the
// billing mode and the start and stop of the local engine. Its state is read
// through the const accessors and changed only by its operations. UI thread
// only.
class AccountPart : public QObject {
  Q_OBJECT
 public:
  using Done = std::function<void()>;
  // A balance as it was read; none when none was (signed out, a failed or
  // unreadable answer).
  using Yield = std::function<void(std::optional<int> value)>;

  // `localAddress` is the address the next engine start listens on.
  // `fields` are the sign-in and CD-key dialogs' texts it sends and fills.
  AccountPart(Services& services, AccountSession& session, PortBindings& portBindings,
              RootPageChrome& chrome, DialogFields& fields, const QProperty<QString>& localAddress,
              AccountHooks hooks, QObject* parent = nullptr);
  ~AccountPart() override;

  // Signs in with the sign-in fields' texts; `success` runs after the sign-in
  // is stored (not for a repeat after a time-out).
  void login(Done success = {});
  // One ask of the browser sign-in poll: signs in once the provider says the
  // browser sign-in for this device is done.
  void CheakGoogle(Done success = {});
  // The account's part of a sign-out: the provider is told, the stored and
  // shown account, balances and password go, the engine counts as stopped.
  void signOut();
  // A sign-out's engine stop, once the engine has had time to free its ports.
  void scheduleEngineStop();

  // The balances, yielded to `done` (0 when signed out or none came). While
  // signed out they open the sign-in dialog instead of asking.
  void getIpsNumber(bool isLoading = false, bool isShowSuccessLoading = true, Yield done = {});
  void getFlowNumber(bool isloading = false, Yield done = {});
  // The IP balance without overlay or toast; touches only ipBalance.
  void FistergetIpsNumber(Yield done = {});
  // The reload target: the traffic balance quietly, then the IP balance with
  // the loading overlay and its success toast.
  void reloadBalances();
  // Both balances read again quietly: the IP balance, then the traffic one.
  void refreshBalances();
  // The IP balance under the loading overlay, without a success toast.
  void askIpBalance(Yield done);
  // Reads the stored default billing mode and loads its balance.
  void ChekBM(Done done = {});
  // Starts the local engine once per sign-in, then listens for its reports.
  void startProxy(Done done = {});
  // Stops the local engine.
  void closeProxy();

  // A billing-panel row: switches the client to IP billing or to traffic
  // billing. While the auto-proxy loop runs the user is asked first.
  void switchBillingMode(bool toIpBilling);

  // Browser sign-in: opens the provider's sign-in page for this device and
  // asks every second whether it is done; `closeDialog` runs after the
  // sign-in it completes, which also ends the poll. A second press replaces
  // the poll. When no browser opens the user is told and nothing polls.
  void signInWithBrowser(Done closeDialog);
  // The CD key as typed: an empty one is refused with a toast and not sent.
  // Redeemed (the provider's code 0 or 1): the topmost dialog closes, a
  // success toast, and the IP balance is asked again. A refusal leaves the
  // dialog open with the key.
  void exchangeCdk();

  // The sign-in fields and the feedback form from a stored account.
  void fillSignInFields(const LoginModel& model);
  // The start: the stored account fills the sign-in fields (they are
  // emptied when none is stored) and the stored sign-in flag says whether
  // the window is signed in; while it is, the stored sign-in is tried again
  // until it holds. A flag without a readable record of an account is no
  // sign-in.
  void restoreStoredSignIn();
  // A registration signed the new account in: it is stored and the window
  // is signed in. Less than a sign-in: the sign-in and feedback fields, the
  // billing mode, the bulletins and a running browser poll stay as they are.
  void acceptRegistration(const LoginModel& model);
  // A Refresh asks the provider again at once while the stored sign-in
  // fails; a sign-out stops asking.
  void retryStoredSignInNow();
  void stopStoredSignInRetry();
  // A binding the user asked for went through: both balances count one less
  // at once and are read again.
  void chargeBinding();
  // The settings pane's default-billing selector: 0 IP billing, 1 traffic
  // billing, shown until it is saved or the stored mode is read again.
  void chooseDefaultBilling(int mode);
  // The provider's configuration arrived: the next engine start carries its
  // effective time.
  void useConfiguration(const ConfigModel& config);
  // The stored account's record (empty when none is stored).
  LoginInfoModel storedAccount() const;

  const QProperty<LoginModel>& loginModel() const { return loginModel_; }
  const QProperty<bool>& isLogin() const { return isLogin_; }
  // The balances as last read; none before a first read and after a
  // sign-out, so that a balance that could not be read never looks like an
  // empty account.
  const QProperty<std::optional<int>>& ipBalance() const { return ipBalance_; }
  const QProperty<std::optional<int>>& flowBalance() const { return flowBalance_; }
  const QProperty<std::optional<int>>& currentBalance() const { return currentBalance_; }
  const QProperty<bool>& isBalanceFailed() const { return isBalanceFailed_; }
  const QProperty<bool>& isIpBilling() const { return isIpBilling_; }
  const QProperty<bool>& isFlowBilling() const { return isFlowBilling_; }
  // "1" IP billing, "2" traffic billing; "1" from the first frame.
  const QProperty<QString>& billingType() const { return billingType_; }
  const QProperty<QString>& balanceUnit() const { return balanceUnit_; }
  const QProperty<int>& defaultBillingMode() const { return defaultBillingMode_; }
  const QProperty<QString>& defaultBillingCode() const { return defaultBillingCode_; }
  // The engine was started; cleared by sign-out and by a failed start.
  bool isProxyStarted() const { return isProxyStarted_; }

  // The browser sign-in's poll; any successful sign-in ends it.
  const GoogleLoginPoll& googleLoginPoll() const { return googleLoginPoll_; }
  // The start's automatic sign-in and its repeats while it fails (a
  // Refresh asks again at once).
  const StoredSignInRetry& storedSignInRetry() const { return *storedSignInRetry_; }

 signals:
  // Someone signed in (the provider's refreshes may start).
  void signedIn();
  // The billing mode in force or the engine's address changed: the
  // extraction links name them.
  void linkOriginChanged();
  // The engine started for this session and has had time to listen: the
  // stored rows are bound again.
  void engineListening();
  // The customer switched the billing mode: the lists and forms of the new
  // mode follow, and the next today-list merge keeps its ports.
  void billingModeSwitched();

 private:
  friend class PartProbe;  // Tests set a case up through it.

  QProperty<LoginModel> loginModel_;
  QProperty<bool> isLogin_{false};
  QProperty<std::optional<int>> ipBalance_;
  QProperty<std::optional<int>> flowBalance_;
  QProperty<std::optional<int>> currentBalance_;
  QProperty<bool> isBalanceFailed_{false};
  QProperty<bool> isIpBilling_{true};
  QProperty<bool> isFlowBilling_{false};
  QProperty<QString> billingType_{QStringLiteral("1")};
  QProperty<QString> balanceUnit_{QStringLiteral("IPS")};
  QProperty<int> defaultBillingMode_{0};
  QProperty<QString> defaultBillingCode_{QStringLiteral("0")};
  // Counts the customer's billing switches, so a late start-up check of the
  // stored mode does not undo one.
  int billingSwitchCount_ = 0;
  bool isProxyStarted_ = false;
  // The configuration's effective time, which the engine start carries (0,
  // none, until a configuration that names one has arrived).
  int engineEffectiveTime_ = 0;
  GoogleLoginPoll googleLoginPoll_{this};
  StoredSignInRetry* storedSignInRetry_ = nullptr;

  // Wraps a callback that outlives this call so that it does nothing once
  // the part is gone, as at shutdown.
  template <class Callback>
  auto whileAlive(Callback callback) {
    return [self = QPointer<AccountPart>(this), callback = std::move(callback)](auto&&... args) {
      if (self) callback(std::forward<decltype(args)>(args)...);
    };
  }

  void signInWith(const LoginModel& model, Done success, bool fromBrowser);
  // While signed out a balance is not asked for: the sign-in dialog opens
  // and 0 is yielded. Tells whether that happened.
  bool askForSignInIfSignedOut(const Yield& done);
  // The IP balance request both IP balance methods share: a count sets
  // ipBalance and clears isBalanceFailed before `onCount`; code -1 sets
  // isBalanceFailed; a time-out runs `again`.
  void requestIpBalance(bool isLoading, std::function<void(int)> onCount, Done again, Yield done);
  // Sets the engine's IP count while it runs.
  void passBalanceToEngine(int count);
  // The switch itself, once nothing stands in its way.
  void applyBillingMode(bool toIpBilling);
  // The engine start once the balances are known.
  void sendEngineStart(AccountSession::Id session, Done done);

  Services& services_;
  AccountSession& session_;
  PortBindings& portBindings_;
  RootPageChrome& chrome_;
  DialogFields& fields_;
  const QProperty<QString>& localAddress_;
  AccountHooks hooks_;
  PendingEngineStop* engineStop_ = nullptr;
};

}  // namespace kiv::ui
