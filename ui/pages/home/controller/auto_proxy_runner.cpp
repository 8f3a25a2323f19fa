/*
 * Runs the auto-proxy loop: a cycle requests new lines through the auto link, waits for them to be
 * reported into the stored lists, and binds those that pass the form's conditions to ports of the
 * stored range. A start checks the form and, under IP billing, the balance; beginRun then stores
 * the range and sets the billing lock before the first request. An answer leads through
 * awaitReports, checkReports, merge and mergeHeld to finish. Callbacks compare their cycle with
 * cycle_ and return when it has been dropped. The repeating timer starts only after the first
 * cycle.
 */
#include "pages/home/controller/auto_proxy_runner.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "common/effects.h"
#include "common/services.h"
#include "common/shared_state.h"
#include "http/engine_control_client.h"
#include "lang/tr.h"
#include "model/decimal_text.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/auto_proxy_lines.h"
#include "pages/home/controller/auto_proxy_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/stored_today_lists.h"
#include "pages/home/controller/today_list_part.h"
#include "pages/home/viewmodel/home_search_view_model.h"
#include "pages/home/viewmodel/home_setting_view_model.h"
#include "utils/clock.h"
#include "utils/debug_console.h"
#include "utils/event_bus.h"
#include "utils/local_storage.h"
#include "utils/socket_udp_utils.h"

namespace kiv::ui {
namespace {

// How often a cycle looks whether the reports of its lines have arrived.
constexpr int kReportPollMs = 200;
// Shown rows when the stored count is unreadable.
constexpr int kDefaultMirrorLimit = 50;
// A day, the longest switch time formIsComplete accepts. At 60000 ms a minute it makes 86,400,000
// ms, which still fits the int interval of the timer.
constexpr qint64 kLongestSwitchMinutes = 1440;

// A form number: its digits as a whole number above 0, else none.
std::optional<qint64> positive(const QString& text) {
  // Blanks around the number are allowed. Empty text, "0" and text that is no number all give
  // none, so callers test a single case.
  const std::optional<qint64> value = readDecimalInteger(text.trimmed());
  return value && *value > 0 ? value : std::nullopt;
}

QString now() { return QDateTime::currentDateTime().toString(Qt::ISODateWithMs); }

// A short log excerpt of at most five entries. The numbers in chosen are indexes into entries, so
// both must come from the same list.
QString sample(const QList<TodayListModel>& entries, const QList<int>& chosen) {
  QStringList shown;
  for (int i = 0; i < chosen.size() && i < 5; ++i) {
    const TodayListModel& entry = entries.at(chosen.at(i));
    shown.append(entry.ip + QLatin1Char(':') + entry.country);
  }
  return QLatin1Char('[') + shown.join(QLatin1Char(',')) + QLatin1Char(']');
}

}  // namespace

// One extraction round. The callbacks of a round share it through a pointer, so it outlives a
// reset of cycle_; they tell by comparing the two pointers whether their round still counts.
struct AutoProxyRunner::Cycle {
  // Run by finish() when the round ends by itself, and not when a stop or a new start drops it.
  // Rounds begun by the timer leave it empty.
  std::function<void()> done;
  // The reader's count of stored lines before the extraction went out, so
  // that reports arriving before its answer count as well.
  qint64 reportsBefore = 0;
  // How many lines the answer named; checkReports waits for that many reports.
  int expected = 0;
  // What failed, when the extraction named no line for a reason other than
  // the provider having none.
  std::optional<QString> failure;
  int waits = 0;
  // Started once the answer is in, so it measures the wait for reports and not the request.
  QElapsedTimer waiting;
};

AutoProxyRunner::AutoProxyRunner(AutoProxyPart& form, Services& services,
                                 HomeSearchViewModel& search, HomeSettingViewModel& settings,
                                 PortBindings& ports, StoredTodayLists& storedToday,
                                 const AccountPart& account, const AutoProxyHooks& hooks,
                                 QProperty<bool>& running)
    : QObject(&form),
      form_(form),
      running_(running),
      services_(services),
      search_(search),
      settings_(settings),
      ports_(ports),
      storedToday_(storedToday),
      account_(account),
      hooks_(hooks) {
  // The parent is the form, and running refers to the form's own property, so the form's edits and
  // this loop work on one flag. The event subscription lets the pause question end the loop
  // without calling the runner.
  connect(&timer_, &QTimer::timeout, this, &AutoProxyRunner::tick);
  services_.events.subscribe<AutoProxyStopEvent>(
      this, [this](const AutoProxyStopEvent&) { onStopEvent(); });
}

AutoProxyRunner::~AutoProxyRunner() = default;

bool AutoProxyRunner::isRunning() const { return running_.value(); }

void AutoProxyRunner::startOrStop() {
  if (!formIsComplete()) return;
  if (isRunning()) {
    stop();
    return;
  }
  // During the balance request and the precheck the running flag is still down, so a second press
  // would pass the test above. Without this guard it would ask for the balance again and begin a
  // second run.
  if (starting_) {
    log(QStringLiteral("[AutoProxy][start][skip] a start is under way"));
    return;
  }
  // The range becomes the stored one, so it must pass the settings' rules
  // before anything is charged.
  HomeSettingViewModel& form = settings_;
  if (!form.checkPortRange(form.autoBeginPortController.text().trimmed(),
                           form.autoPortNumController.text().trimmed())) {
    return;
  }
  starting_ = true;
  if (!account_.isIpBilling().value()) {
    beginRun();
    return;
  }
  const qint64 count =
      readDecimalInteger(settings_.autoPortNumController.text().trimmed()).value_or(0);
  hooks_.getIpsNumber([this, count](std::optional<int> balance) {
    // A stop during the balance request lowers starting_, so an answer that comes late begins
    // nothing.
    if (!starting_) return;
    // A balance that could not be read starts nothing and asks for no recharge.
    if (!balance) {
      starting_ = false;
      services_.effects.showError(trKey("The balance could not be read; nothing was bound"));
      return;
    }
    // The count is the one read at the press. For 10 ports a balance of 9 brings up the alert, and
    // a balance of 10 begins the run.
    if (*balance < count) {
      starting_ = false;
      hooks_.showInsufficientIpBalanceAlert();
      return;
    }
    beginRun();
  });
}

// Reports only the first field that fails, in the order begin port, count, switch time. A time of
// 1440 minutes passes; 0 and 1441 don't.
bool AutoProxyRunner::formIsComplete() {
  const HomeSettingViewModel& form = settings_;
  const char* missing = nullptr;
  const auto minutes = positive(form.autoSwitchTimeController.text());
  if (!positive(form.autoBeginPortController.text())) {
    missing = "entstarport";
  } else if (!positive(form.autoPortNumController.text())) {
    missing = "entportnum";
  } else if (!minutes || *minutes > kLongestSwitchMinutes) {
    missing = "entswitchtime";
  }
  if (missing) services_.effects.showError(trKey(missing));
  return missing == nullptr;
}

void AutoProxyRunner::stop() {
  running_ = false;
  timer_.stop();
  starting_ = false;
  // Dropping the cycle makes its late callbacks return at once. Its done is never run, so
  // afterFirstCycle can't start the timer again after a stop.
  cycle_.reset();
  dismissLoading();
  log(QStringLiteral("[AutoProxy][auth_lock][stop] time=%1 lock=%2")
          .arg(now(), services_.shared.autoProxyAuthLock.value_or(QStringLiteral("null"))));
  services_.shared.autoProxyAuthLock.reset();
}

// Does the same as stop() except for the lock, which it leaves set: pauseForBillingSwitch logs and
// releases it itself.
void AutoProxyRunner::onStopEvent() {
  running_ = false;
  timer_.stop();
  starting_ = false;
  cycle_.reset();
  dismissLoading();
}

void AutoProxyRunner::beginRun() {
  if (!storeRange()) {
    // Without this the next press would be skipped as a start under way.
    starting_ = false;
    return;
  }
  // A city or an IP range may match no line at all, so such a run begins with a precheck and
  // counts as running only once lines are found. Other forms go straight into a cycle.
  const bool rangeOrCity = !search_.autoPicker.startIpController.text().trimmed().isEmpty() ||
                           !search_.autoPicker.endIpController.text().trimmed().isEmpty() ||
                           !search_.autoPicker.cityController.text().trimmed().isEmpty();
  const bool ipBilling = services_.shared.ipBillingActive;
  services_.shared.autoProxyAuthLock = ipBilling ? QStringLiteral("0") : QStringLiteral("1");
  log(QStringLiteral("[AutoProxy][auth_lock][start] time=%1 lock=%2 isIpBind=%3")
          .arg(now(), *services_.shared.autoProxyAuthLock,
               ipBilling ? QStringLiteral("true") : QStringLiteral("false")));
  // Fixed before anything is extracted, so every request of this run,
  // the first included, carries the run's billing mode.
  form_.updateAutoProxyLink();
  // An edit of the form lowers the flag but leaves a cycle under way in place. Dropping it here
  // keeps its late answer out of the new run.
  cycle_.reset();
  if (rangeOrCity) {
    auto cycle = std::make_shared<Cycle>();
    cycle->done = [this] { afterFirstCycle(); };
    cycle_ = cycle;
    precheck(cycle);
    return;
  }
  // Must be set before the cycle begins: onAnswer and checkReports give a cycle up when the flag
  // is down.
  running_ = true;
  runCycle([this] { afterFirstCycle(); });
}

// The form's range, checked as the settings check theirs, becomes the
// stored range: the settings pane shows it, and the rows cover it. It is
// checked again here: it may have been edited while the balance was asked
// for.
bool AutoProxyRunner::storeRange() {
  HomeSettingViewModel& form = settings_;
  const QString beginText = form.autoBeginPortController.text().trimmed();
  const QString countText = form.autoPortNumController.text().trimmed();
  // Only a range that breaks the rules returns false. An exception while storing is logged, and
  // the start goes on.
  if (!form.checkPortRange(beginText, countText)) return false;
  LocalStorage& storage = services_.storage;
  try {
    storage.saveBeginPort(beginText);
    storage.savePortNum(countText);
    form.beginPortController.setText(beginText);
    form.portNumController.setText(countText);
    const qint64 begin = readDecimalInteger(beginText).value_or(0);
    const qint64 count = readDecimalInteger(countText).value_or(0);
    log(QStringLiteral("[AutoProxy][range_sync] begin=%1 num=%2 end=%3")
            .arg(begin)
            .arg(count)
            .arg(begin + count - 1));
    PortBindings& ports = ports_;
    // Both ends are included: begin 40000 and count 10 cover 40000 to 40009.
    ports.coverRange(static_cast<int>(begin), static_cast<int>(begin + count - 1));
    log(QStringLiteral("[AutoProxy][range_sync] portForwardList.size=%1")
            .arg(ports.portForwardList().size()));
  } catch (const std::exception& e) {
    log(QStringLiteral("[AutoProxy][range_sync] error=") + QString::fromUtf8(e.what()));
  }
  return true;
}

// Whether the form's city or range finds lines at all. It is a real
// extraction: when it finds some, its lines are the first cycle's.
void AutoProxyRunner::precheck(const CyclePtr& cycle) {
  showLoading();
  cycle->reportsBefore = services_.udp.storedLineCount();
  const QUrl url(search_.autoApiUrl.value());
  log(QStringLiteral("[AutoProxy][precheck] url=") + url.toString());
  timedGet(url, std::chrono::milliseconds(services_.delays.autoProxyRequestLimitMs), this,
           [this, cycle](const std::optional<GetAnswer>& answer, const QString& error) {
             if (cycle != cycle_) return;
             // No answer or a status other than 200 counts as no lines, so all failures take the
             // one branch below.
             const int lines =
                 answer && answer->status == 200 ? auto_proxy::answerLineCount(answer->body) : 0;
             log(QStringLiteral("[AutoProxy][precheck] status=%1 lines=%2 error=%3")
                     .arg(answer ? answer->status : 0)
                     .arg(lines)
                     .arg(error));
             if (lines == 0) {
               // This path doesn't go through finish(), so afterFirstCycle won't run; the start
               // flag and the lock are therefore reset here. The running flag was not raised yet.
               cycle_.reset();
               starting_ = false;
               showsLoading_ = false;
               services_.shared.autoProxyAuthLock.reset();
               // Without an answer the request's own error is shown. With one, a failure it
               // reports is shown, and otherwise the message that nothing matched.
               const std::optional<QString> failure =
                   answer ? auto_proxy::extractionFailure(answer->status, answer->body) : error;
               services_.effects.showError(failure.value_or(trKey("No matching IP found")));
               return;
             }
             // The flag goes up first because checkReports ends a cycle that isn't running. The
             // lines just extracted are used from here on, so no second request goes out.
             running_ = true;
             awaitReports(cycle, lines);
           });
}

void AutoProxyRunner::afterFirstCycle() {
  starting_ = false;
  // The first cycle may have ended the run, or an edit may have paused it meanwhile. Then the
  // timer isn't started and the lock is released.
  if (!isRunning()) {
    services_.shared.autoProxyAuthLock.reset();
    return;
  }
  const qint64 minutes = positive(settings_.autoSwitchTimeController.text()).value_or(1);
  // The interval counts from the end of the first cycle, and the timer repeats by itself. With 30
  // in the field, tick() comes every 30 times autoProxyMinuteMs.
  timer_.start(static_cast<int>(minutes * services_.delays.autoProxyMinuteMs));
}

void AutoProxyRunner::tick() {
  if (!isRunning()) {
    log(QStringLiteral("[AutoProxy][fetchData][skip] stopped"));
    return;
  }
  // A cycle can outlast the interval. Starting another would replace cycle_ and drop the one still
  // waiting for its reports, so this tick is passed over.
  if (cycle_) {
    log(QStringLiteral("[AutoProxy][fetchData][skip] a cycle is under way"));
    return;
  }
  runCycle({});
}

void AutoProxyRunner::runCycle(std::function<void()> done) {
  auto cycle = std::make_shared<Cycle>();
  cycle->done = std::move(done);
  // From here on, callbacks of an earlier cycle no longer match and return without effect.
  cycle_ = cycle;
  // Rebuilt for each cycle, so conditions changed in the form while the loop runs go into the next
  // request.
  form_.updateAutoProxyLink();
  const QUrl url(search_.autoApiUrl.value());
  const FilterModel& filter = form_.autoProxyFilter().value();
  log(QStringLiteral("[AutoProxy][fetchData][begin] url=") + url.toString() +
      auto_proxy::LineConditions(filter).describe());
  cycle->reportsBefore = services_.udp.storedLineCount();
  timedGet(url, std::chrono::milliseconds(services_.delays.autoProxyRequestLimitMs), this,
           [this, cycle](const std::optional<GetAnswer>& answer, const QString& error) {
             onAnswer(cycle, answer, error);
           });
}

void AutoProxyRunner::onAnswer(const CyclePtr& cycle, const std::optional<GetAnswer>& answer,
                               const QString& error) {
  if (cycle != cycle_) return;
  if (!answer) {
    // The engine may be restarting: the run goes on and the next tick asks again.
    log(QStringLiteral("fetchData error: ") + error);
    finish(cycle);
    return;
  }
  if (answer->status != 200) {
    log(QStringLiteral("Request failed with status: %1.").arg(answer->status));
    // endRun comes before finish: finish runs the cycle's done, and afterFirstCycle would start
    // the timer if the flag were still up.
    endRun();
    finish(cycle);
    // The run is over: the user must see why.
    services_.effects.showError(
        auto_proxy::extractionFailure(answer->status, answer->body).value_or(QString()));
    return;
  }
  // An edit of the form can lower the flag while the request is out. The cycle then ends without
  // binding anything.
  if (!isRunning()) {
    log(QStringLiteral("[AutoProxy][fetchData][abort_after_http] stopped"));
    finish(cycle);
    return;
  }
  // An answer with status 200 can still report a failure. It is only kept here, because lines
  // stored earlier may still match; mergeHeld shows it when nothing could be used.
  cycle->failure = auto_proxy::extractionFailure(answer->status, answer->body);
  if (cycle->failure) log(QStringLiteral("[AutoProxy][fetchData][failed] ") + *cycle->failure);
  awaitReports(cycle, auto_proxy::answerLineCount(answer->body));
}

void AutoProxyRunner::awaitReports(const CyclePtr& cycle, int expected) {
  // With 0 lines expected the first check passes at once, and the cycle goes on with the lines
  // already stored.
  cycle->expected = expected;
  cycle->waiting.start();
  checkReports(cycle);
}

// The engine answers before it reports, and sends its reports 30 lines at
// a time with pauses between them.
void AutoProxyRunner::checkReports(const CyclePtr& cycle) {
  if (cycle != cycle_) return;
  if (!isRunning()) {
    log(QStringLiteral("[AutoProxy][fetchData][abort_wait_udp] stopped"));
    finish(cycle);
    return;
  }
  // With 120 lines counted before and 150 now, 30 have arrived; if 50 are expected, the next look
  // comes after 200 ms. Once autoProxyReportWaitMs has passed, the cycle goes on with what is
  // there.
  const qint64 arrived = services_.udp.storedLineCount() - cycle->reportsBefore;
  if (arrived < cycle->expected &&
      cycle->waiting.elapsed() < services_.delays.autoProxyReportWaitMs) {
    ++cycle->waits;
    // The timer call is bound to this, so it is dropped if the runner is destroyed. The captured
    // pointer keeps the cycle alive until then.
    QTimer::singleShot(kReportPollMs, this, [this, cycle] { checkReports(cycle); });
    return;
  }
  log(QStringLiteral("[AutoProxy][fetchData][wait_udp] loops=%1 reported=%2/%3")
          .arg(cycle->waits)
          .arg(arrived)
          .arg(cycle->expected));
  merge(cycle);
}

// The rows show only lines the engine holds: its sessions are read first,
// as a batch does.
void AutoProxyRunner::merge(const CyclePtr& cycle) {
  // The engine client is given no owner object for its callbacks, so they check through this
  // pointer that the runner still exists before they touch cycle_.
  const QPointer<AutoProxyRunner> self(this);
  services_.engine.getProxyPort(
      [self, cycle](int code, const QString& message) {
        if (!self || cycle != self->cycle_) return;
        // Sessions that can't be read hold nothing: no row is marked used.
        self->log(QStringLiteral("[AutoProxy][fetchData][sessions] not read code=%1 msg=%2")
                      .arg(code)
                      .arg(message));
        self->mergeHeld(cycle, EngineHolds({}));
      },
      [self, cycle](const QList<EngineSession>& sessions) {
        if (self && cycle == self->cycle_) self->mergeHeld(cycle, EngineHolds(sessions));
      });
}

void AutoProxyRunner::mergeHeld(const CyclePtr& cycle, const EngineHolds& engine) {
  try {
    if (!mirror(engine)) {
      dismissLoading();
      // A failed extraction says what failed; a provider without a line
      // that matches is "No matching IP found".
      if (cycle->failure) {
        services_.effects.showError(*cycle->failure);
      } else {
        services_.effects.showInfo(trKey("No matching IP found"));
      }
      // As after a failed status, the run ends before finish, so that the first cycle's done
      // doesn't start the timer.
      endRun();
      finish(cycle);
      return;
    }
  } catch (const std::exception& e) {
    // An exception ends this cycle only. The run goes on, and a later tick tries again.
    log(QStringLiteral("fetchData error: ") + QString::fromUtf8(e.what()));
    finish(cycle);
    return;
  }
  // Comes after mirror has stored its changes, so the rows are matched against the updated lists.
  ports_.syncPortForwardWithTodayApi(engine);
  hooks_.refreshTodayList();
  finish(cycle);
}

// Reads the stored lists, changes them and stores them back in this one
// turn of the event loop, so no report stored meanwhile is lost.
bool AutoProxyRunner::mirror(const EngineHolds& engine) {
  LocalStorage& storage = services_.storage;
  const std::optional<qint64> begin = readDecimalInteger(storage.getBeginPort());
  // Without a begin port no line can be given a port. The exception is caught in mergeHeld.
  if (!begin) throw std::runtime_error("the stored begin port is not a number");

  QList<TodayListModel> api = storedToday_.api().value_or(QList<TodayListModel>());
  QList<TodayListModel> today = storedToday_.today().value_or(QList<TodayListModel>());
  if (api.isEmpty() && today.isEmpty()) {
    hooks_.clearTodayList();
    return false;
  }
  const bool fromApi = !api.isEmpty();
  // A reference, so the changes made below reach the very list that is stored at the end. The
  // today list is used only when the API list is empty.
  QList<TodayListModel>& source = fromApi ? api : today;
  log(QStringLiteral("[AutoProxy][fetchData][use_source] ") +
      (fromApi ? QStringLiteral("APITodayList") : QStringLiteral("TodayList")));
  log(QStringLiteral("[AutoProxy][fetchData][source] api=%1 today=%2 used=%3")
          .arg(api.size())
          .arg(today.size())
          .arg(std::count_if(source.cbegin(), source.cend(),
                             [](const TodayListModel& e) { return e.port.value_or(0) > 0; })));

  const qint64 time = services_.clock.unixSeconds();
  const auto_proxy::LineConditions conditions(form_.autoProxyFilter().value());
  // Both hold indexes into source and not entries, so that a chosen line can later be changed in
  // its place. chosen is the part of recent that passes the form's conditions.
  QList<int> recent;
  QList<int> chosen;
  for (int i = 0; i < source.size(); ++i) {
    if (!auto_proxy::isRecent(source.at(i), time)) continue;
    recent.append(i);
    if (conditions.passes(source.at(i))) chosen.append(i);
  }
  log(QStringLiteral("[AutoProxy][fetchData][recent] count=%1 sample=%2")
          .arg(recent.size())
          .arg(sample(source, recent)));
  log(QStringLiteral("[AutoProxy][fetchData][apply_filter] before=%1 after=%2")
          .arg(recent.size())
          .arg(chosen.size()) +
      conditions.describe() + QStringLiteral(" sample=") + sample(source, chosen));
  // Returns before anything is bound or stored; mergeHeld then ends the run with a message.
  if (chosen.isEmpty()) return false;

  const int limit =
      static_cast<int>(readDecimalInteger(storage.getPortNum()).value_or(kDefaultMirrorLimit));
  const QList<auto_proxy::MirrorStep> steps =
      auto_proxy::mirrorSteps(source, chosen, static_cast<int>(*begin), limit);
  QList<RowBinding> rows;
  for (const auto_proxy::MirrorStep& step : steps) {
    TodayListModel& entry = source[step.index];
    // A line is bound only if the engine holds this IP on exactly this port. Otherwise its entry
    // stays unchanged, its port gets no row in this cycle, and the following steps are still
    // tried.
    if (!engine.holds(step.port, entry.ip)) {
      log(QStringLiteral("[AutoProxy][fetchData][not_held] port=%1 ip=%2")
              .arg(step.port)
              .arg(entry.ip));
      continue;
    }
    entry.type = kPortFromToday;
    const QString port = QString::number(step.port);
    log(QStringLiteral("[AutoProxy][fetchData][bind_force] index=%1 port=%2 ip=%3")
            .arg(step.index)
            .arg(port, entry.ip));
    rows.append({.type = kPortFromToday,
                 .port = port,
                 .ip = entry.ip,
                 .city = entry.city,
                 .country = entry.country,
                 .binding = {.todayListModel = entry}});
    // Written into the stored entry itself: the port rows take from the stored lines which ports
    // are in use.
    entry.port = step.port;
    entry.BindPort = port;
    entry.isBind = true;
  }
  // Tests the steps and not the rows, so bindRows is also called, with an empty list, when the
  // engine holds none of the chosen lines.
  if (!steps.isEmpty()) {
    ports_.bindRows(rows);
    dismissLoading();
  }
  log(QStringLiteral("[AutoProxy][fetchData][bind_summary] bound=%1/limit=%2 range=%3-%4 lock=%5 "
                     "isopen=%6")
          .arg(rows.size())
          .arg(limit)
          .arg(*begin)
          .arg(*begin + limit - 1)
          .arg(services_.shared.autoProxyAuthLock.value_or(QStringLiteral("null")),
               isRunning() ? QStringLiteral("true") : QStringLiteral("false")));
  // Only the list the lines came from was changed, so only that one is written back.
  if (fromApi) {
    storedToday_.replaceApi(api);
  } else {
    storedToday_.replaceToday(today);
  }
  log(QStringLiteral("[AutoProxy][fetchData][persist] update %1 size=%2")
          .arg(fromApi ? QStringLiteral("APITodayList") : QStringLiteral("TodayList"))
          .arg(source.size()));
  return true;
}

void AutoProxyRunner::finish(const CyclePtr& cycle) {
  // The argument must not be cycle_ itself: it is a reference, and the reset below would leave it
  // null before done is read. Callers pass the pointer their callback captured.
  if (cycle != cycle_) return;
  cycle_.reset();
  dismissLoading();
  if (cycle->done) cycle->done();
}

// Unlike stop(), this leaves cycle_ and starting_ alone: the caller's finish() still needs the
// cycle, and afterFirstCycle lowers starting_.
void AutoProxyRunner::endRun() {
  running_ = false;
  services_.shared.autoProxyAuthLock.reset();
  timer_.stop();
}

void AutoProxyRunner::showLoading() {
  showsLoading_ = true;
  services_.effects.showLoading(QStringLiteral("Loading..."));
}

void AutoProxyRunner::dismissLoading() {
  // Only an overlay this runner has put up is taken down, so cycles begun by the timer, which show
  // none, leave one shown by others alone. It also lets mirror, finish and stop all call this.
  if (!showsLoading_) return;
  showsLoading_ = false;
  services_.effects.dismissLoading();
}

void AutoProxyRunner::log(const QString& line) const { debugPrint(line); }

}  // namespace kiv::ui
