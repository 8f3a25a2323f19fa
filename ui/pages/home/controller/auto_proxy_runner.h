#pragma once

#include <QObject>
#include <QProperty>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "http/timed_get.h"

namespace kiv::ui {

class AccountPart;
class AutoProxyPart;
class EngineHolds;
class HomeSearchViewModel;
class HomeSettingViewModel;
class PortBindings;
class StoredTodayLists;
struct AutoProxyHooks;
struct Services;

// The auto-proxy loop behind the form's Start/Stop button.
//
// Start checks the form and, in IP billing, the balance; makes the form's
// port range the stored range; fixes the billing mode of the run (the auth
// lock) and runs the first cycle at once. A timer then runs one cycle every
// switch time, counted from the end of the first cycle. A cycle asks the
// engine to extract and bind lines for the range through the auto link,
// waits until the engine has reported every line its answer names, and then
// shows, in one step, the fresh lines that match the form in the port rows,
// each at the port the engine bound it to. The engine binds; the rows and
// the stored entries are only the picture of it.
//
// A Start with a city or an IP range first asks once whether such lines
// exist at all; that answer's lines are then shown as the first cycle, so
// the Start is charged once.
//
// A run that ends because an extraction failed says what failed, in the
// engine's words (or the request layer's, when the engine did not answer in
// time); "No matching IP found" is for a provider that had no line.
//
// One cycle at a time: a tick while a cycle runs is skipped. The running
// flag is the form's (AutoProxyPart::isAutoProxyRunning), handed to the loop
// it runs for, which alone sets it; the form's edits clear it
// (ticks then do nothing until the next Start); Stop, signing out and the
// billing switch's stop event end the run, and the cycle under way changes
// nothing after that.
class AutoProxyRunner : public QObject {
  Q_OBJECT
 public:
  AutoProxyRunner(AutoProxyPart& form, Services& services, HomeSearchViewModel& search,
                  HomeSettingViewModel& settings, PortBindings& ports,
                  StoredTodayLists& storedToday, const AccountPart& account,
                  const AutoProxyHooks& hooks, QProperty<bool>& running);
  ~AutoProxyRunner() override;

  // The button: Stop while running, else Start.
  void startOrStop();
  // Ends the run: the flag, the timer and the auth lock.
  void stop();

  bool isTimerArmed() const { return timer_.isActive(); }
  int timerPeriodMs() const { return timer_.interval(); }
  bool isCycleUnderWay() const { return cycle_ != nullptr; }

 private:
  struct Cycle;
  using CyclePtr = std::shared_ptr<Cycle>;

  bool isRunning() const;
  // The billing switch asked the loop to stop; the lock stays for it to clear.
  void onStopEvent();
  // The form's numbers; an error toast for the first that is missing.
  bool formIsComplete();
  void beginRun();
  // False, after saying why, when the form's range breaks the settings' rules.
  bool storeRange();
  void precheck(const CyclePtr& cycle);
  void afterFirstCycle();
  void tick();

  void runCycle(std::function<void()> done);
  void onAnswer(const CyclePtr& cycle, const std::optional<GetAnswer>& answer,
                const QString& error);
  // Waits for the reports of the answer's lines, then merges.
  void awaitReports(const CyclePtr& cycle, int expected);
  void checkReports(const CyclePtr& cycle);
  void merge(const CyclePtr& cycle);
  void mergeHeld(const CyclePtr& cycle, const EngineHolds& engine);
  // Shows the chosen entries the engine holds in the rows; false when there
  // was none to show.
  bool mirror(const EngineHolds& engine);
  void finish(const CyclePtr& cycle);
  // A cycle found nothing to show or the engine refused: the run is over.
  void endRun();
  void showLoading();
  void dismissLoading();
  void log(const QString& line) const;

  AutoProxyPart& form_;
  QProperty<bool>& running_;
  Services& services_;
  HomeSearchViewModel& search_;
  HomeSettingViewModel& settings_;
  PortBindings& ports_;
  StoredTodayLists& storedToday_;
  const AccountPart& account_;
  const AutoProxyHooks& hooks_;
  QTimer timer_;
  CyclePtr cycle_;
  // A Start is between its press and its first cycle's end.
  bool starting_ = false;
  bool showsLoading_ = false;
};

}  // namespace kiv::ui
