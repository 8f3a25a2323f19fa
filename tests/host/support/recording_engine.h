#pragma once

#include "host/engine_calls.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace kiv::test {

// A stand-in engine that records its calls. hold() makes every call wait at
// its entry until release(), so a test can see what happens before the engine
// runs. A start answers the outcome set last (serving, reports from port
// 40123, unless set). A call made on the UI thread is recorded as such and never waits,
// so a wrongly synchronous caller fails the test instead of hanging it.
class RecordingEngine : public host::EngineCalls {
 public:
  struct Call {
    bool isInit = false;
    host::EngineStartArguments arguments;
    bool onUiThread = false;
  };

  host::EngineStartOutcome init(const host::EngineStartArguments& arguments) override {
    record({true, arguments});
    std::lock_guard lock(mutex_);
    return outcome_;
  }
  // What every start answers from now on.
  void setOutcome(host::EngineStartOutcome outcome) {
    std::lock_guard lock(mutex_);
    outcome_ = std::move(outcome);
  }
  void reset() override { record({false, {}}); }

  void hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    changed_.notify_all();
  }

  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::size_t callCount() const { return calls().size(); }
  // Calls that have reached the engine's entry but wait there.
  int waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
  }

 private:
  void record(Call call) {
    call.onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    std::unique_lock lock(mutex_);
    if (!call.onUiThread) {
      ++waiting_;
      changed_.wait_for(lock, std::chrono::seconds(30), [this] { return !held_; });
      --waiting_;
    }
    calls_.push_back(std::move(call));
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  int waiting_ = 0;
  std::vector<Call> calls_;
  host::EngineStartOutcome outcome_{.serving = true, .reason = {}, .reportPort = 40123};
};

}  // namespace kiv::test
