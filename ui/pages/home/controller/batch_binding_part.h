#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "http/request.h"
#include "model/filter_model.h"
#include "model/line_model.h"
#include "model/login_model.h"
#include "model/todayList_model.h"
#include "pages/home/controller/account_session.h"

namespace kiv::ui {

class AccountPart;
class BindingPart;
class LineListPart;
class PortBindings;
struct BatchPlan;
struct BatchSlot;
struct EngineSession;
class StoredTodayLists;
struct Services;

// What a batch asks of the account, the line list, the today list and the
// root page. Hooks, not signals: each asks for something to happen at its
// place in a batch, several answer through a callback, and the root page's
// confirmation is held by no part.
struct BatchBindingHooks {
  // The batch-bind confirmation shown or hidden.
  std::function<void(bool shown)> showBatchBindTip;
  // The IP balance under the overlay, without a success toast; none when
  // it could not be read.
  std::function<void(std::function<void(std::optional<int> ips)> done)> askIpBalance;
  std::function<void()> showInsufficientIpBalanceAlert;
  // A bound line heads the today list shown.
  std::function<void(const TodayListModel& entry)> showTodayEntry;
  // The today list sorted again and its offline entries counted again.
  std::function<void()> settleTodayList;
  // Fetches a check address through the local port; one callback runs.
  std::function<void(const QString& port, FailCallback fail, SuccessCallback success)> checkPort;
  // Both balances read again.
  std::function<void()> refreshBalances;
  // The line list again under the overlay, with the filter of that moment.
  std::function<void()> reloadLineList;
};

// Binds the stored port range to fresh lines of the line filter in one
// engine request, then records each binding as one from the line list is
// (only where the engine's sessions show the line bound) and audits the
// range. Work of a session that has ended records and charges nothing.
class BatchBindingPart : public QObject {
  Q_OBJECT
 public:
  using Done = std::function<void()>;

  // The account says whether and as whom the window is signed in and which
  // billing mode is in force; the line list's filter chooses the lines.
  BatchBindingPart(Services& services, const AccountSession& session, PortBindings& ports,
                   StoredTodayLists& storedToday, BindingPart& binding, const AccountPart& account,
                   const LineListPart& lines, BatchBindingHooks hooks, QObject* parent);

  // Binds `count` fresh lines of the line filter to the ports from
  // `beginPort`. Nothing while signed out, and nothing while another batch
  // runs.
  void BatchStarBind(int beginPort, int count);
  // Fetches `count` lines for the filter; a time-out asks again, with the
  // line filter of that moment, until lines come. `done` runs once the
  // batch's line request is over without lines (signed out, refused).
  void BatchGetLinelistRequest(const FilterModel& filter, int count, bool isLoading,
                               std::function<void(const QList<LineModel>&)> successBlock,
                               Done done = {});

  // Raises the batch-bind confirmation for `count` ports, the stored port
  // count as its text.
  void showBatchBindTip(const QString& count);
  // A sign-out: a batch under way no longer holds off the next one (its
  // late answer records nothing).
  void forgetRunningBatch();
  // The batch-bind confirmation. "Confirm" binds the stored port range; in
  // IP billing only when the IP balance covers it, else the
  // insufficient-balance dialog follows. "Cancel" and the close icon only
  // close it.
  void confirmBatchBind();
  void closeBatchBindTip();
  // The confirmation's count line, in the words of the billing mode.
  QString batchBindCountLine() const;

  // The port count the batch-bind confirmation shows.
  const QProperty<QString>& batchBindCountText() const { return batchBindCountText_; }
  // A batch runs: from its confirmation until its bindings are recorded or
  // it failed. The range row of the port menu and the confirmation start no
  // second one meanwhile, which would charge the range twice.
  const QProperty<bool>& isBatchBinding() const { return isBatchBinding_; }

 private:
  QProperty<QString> batchBindCountText_;
  QProperty<bool> isBatchBinding_{false};

  template <class Callback>
  auto whileAlive(Callback callback) {
    return
        [self = QPointer<BatchBindingPart>(this), callback = std::move(callback)](auto&&... args) {
          if (self) callback(std::forward<decltype(args)>(args)...);
        };
  }

  void bindBatch(std::shared_ptr<BatchPlan> plan, AccountSession::Id session);
  // What the engine answered is not what it bound: its sessions tell which
  // ports hold which line, and only those are recorded.
  void confirmBatch(std::shared_ptr<BatchPlan> plan, AccountSession::Id session);
  // Records the slots the engine bound and frees the rows of the ports it
  // sent but the engine holds nothing on.
  void recordBatch(const BatchPlan& plan, const QList<BatchSlot>& bound,
                   const QSet<int>& leftEmpty);
  // A batch the engine answered after its session ended: nothing is
  // recorded, and the ports it bound go.
  void dropLateBatch(const BatchPlan& plan);
  void auditBatchRange(int begin, int count);
  void laterInSession(int delayMs, Done work);

  Services& services_;
  const AccountSession& session_;
  PortBindings& ports_;
  StoredTodayLists& storedToday_;
  BindingPart& binding_;
  const AccountPart& account_;
  const LineListPart& lines_;
  BatchBindingHooks hooks_;
};

}  // namespace kiv::ui
