#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

#include "common/enums.h"
#include "model/favoriteList_model.h"
#include "model/line_model.h"
#include "model/login_model.h"
#include "model/port_forward_model.h"
#include "model/staticIP_model.h"
#include "model/todayList_model.h"
#include "pages/home/controller/account_session.h"

class QTimer;

namespace kiv::ui {

class AccountPart;
class PortBindings;
class StaticIpsPart;
class StoredTodayLists;
struct EngineAnswer;
struct PendingBinding;
struct Services;

// How one port binding goes out.
struct PortBindOptions {
  // A binding the user asked for: overlay, success messages, reloads.
  bool isLoading = false;
};

// What a binding asks of the account, the line list and the today list.
// Hooks, not signals: each asks another part to act at its place in the
// recording of a binding; a part holds other parts only as const
// references, to read them.
struct BindingHooks {
  // A binding the user asked for went through: both balances count one
  // less at once and are read again.
  std::function<void()> chargeBinding;
  // Both balances read again.
  std::function<void()> refreshBalances;
  // The line list again, with the line filter of that moment.
  std::function<void()> reloadLineList;
  // The today list again, of the billing mode in force.
  std::function<void()> reloadTodayList;
  // A line bound from the line list heads the today list shown.
  std::function<void(const TodayListModel& entry)> showTodayEntry;
};

// Binds one line (from the line list, the today list, a favourite or a
// stored row) or one static IP to a local port through the engine, records
// the binding in the port table, and binds the stored rows again after an
// engine start. Work of a session that has ended records and charges
// nothing.
class BindingPart : public QObject {
  Q_OBJECT
 public:
  using Done = std::function<void()>;
  using BindOptions = PortBindOptions;

  // The account names the stored user and the billing mode in force.
  BindingPart(Services& services, const AccountSession& session, PortBindings& ports,
              StoredTodayLists& storedToday, StaticIpsPart& staticIps, const AccountPart& account,
              BindingHooks hooks, QObject* parent);

  // Binds one line to a local port through the engine; yields whether the
  // engine answered code 0. When the engine can't be reached the engine
  // client repeats the binding once on the loopback address, silently.
  void MiansetPortSession(const QString& port, SetPortType type,
                          const std::optional<FavoriteListModel>& favorite,
                          const std::optional<LineModel>& line,
                          const std::optional<TodayListModel>& today, BindOptions options = {},
                          std::function<void(bool bound)> done = {});
  // Binds a static IP to a local port; `done` says whether the engine bound it.
  void setStaticPortSession(const QString& port, const std::optional<StaticIPModel>& staticIp,
                            bool isLoading = false, std::function<void(bool bound)> done = {});
  // Binds the stored rows again after an engine start, one after another.
  // A row the engine refuses keeps its line: the customer is told once
  // which ports are not bound yet, and they are tried again every 30 s and
  // at each Refresh until they hold or their rows are freed.
  void setLastPortsSession(Done done = {});
  // Tries the refused rows of the last start again now (a Refresh).
  void retryRefusedRebinds();
  // A port the engine bound for work of a session that has ended goes
  // again, unless a row of the session signed in now holds it.
  void releaseLatePort(const QString& port);

 private:
  template <class Callback>
  auto whileAlive(Callback callback) {
    return [self = QPointer<BindingPart>(this), callback = std::move(callback)](auto&&... args) {
      if (self) callback(std::forward<decltype(args)>(args)...);
    };
  }

  // The engine's answer to a binding: messages, the lists, the result.
  void onBindAnswer(const PendingBinding& binding, const EngineAnswer& answer);
  void recordBinding(const PendingBinding& binding);
  // The engine charged the line but the port was freed meanwhile: the line
  // is the account's, so the today list keeps it unbound (binding it again
  // costs nothing); no row is marked used.
  void keepChargedLine(const PendingBinding& binding);
  // The today entry of a binding from the line list, bound to its port or not.
  TodayListModel todayEntryOf(const PendingBinding& binding, bool bound) const;
  void reportToProvider(const PendingBinding& binding, const QString& ip);
  // A binding's engine answer that came after its session ended: nothing is
  // recorded, and a port the engine bound for it is freed there.
  void dropLateBinding(const QString& port, const EngineAnswer& answer);
  void rebindRows(QList<PortForwardModel> rows, AccountSession::Id session, Done done);
  // Runs `work` after `delayMs` unless the session has ended meanwhile.
  void laterInSession(int delayMs, Done work);

  Services& services_;
  const AccountSession& session_;
  PortBindings& ports_;
  StoredTodayLists& storedToday_;
  StaticIpsPart& staticIps_;
  const AccountPart& account_;
  BindingHooks hooks_;
  // The ports of the last start whose rebinding the engine refused, and
  // the session they belong to.
  QSet<QString> refusedRebinds_;
  AccountSession::Id rebindSession_{};
  bool rebinding_ = false;
  QTimer* rebindRetry_ = nullptr;
};

}  // namespace kiv::ui
