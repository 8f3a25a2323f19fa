#pragma once

#include <chrono>
#include <memory>

#include "Proxy/Api.h"
#include "Proxy/engine_state.h"
#include "lib/utils/runtime.h"

namespace kiv::engine::proxy {

// One engine: its loops, its state and every task it runs. One exists at a
// time; the exported entry points use it (and make the process's own on
// first use), a test may make its own. Destroying it ends everything it
// owns: the control API, every port, every accepted connection (which a
// free or a reset leave running), the charges and the refresher; no
// descriptor of its stays open.
class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that exists now; nullptr when there is none.
  static Engine* current();

  // InitProxy on the control loop, in call order with resets; returns at once.
  void start(StartArguments arguments);
  // How the last start ended, once every start and reset called before this
  // has run.
  StartOutcome lastStartOutcome();
  // Reset on the control loop; returns when it is done.
  void reset();
  // Makes these the engine's limits; connections accepted from now on and
  // every later request of the control API follow them.
  void setLimits(const EngineLimits& limits);

  // Open client connections of the proxy ports and the control API.
  std::size_t connectionCount() const { return state_.tasks.connectionCount(); }

  EngineState& state() { return state_; }
  Runtime& runtime() { return runtime_; }

 private:
  // Sizes the budget of descriptors the engine may hold by the process's soft
  // limit now and the control API's slots (the constructor, or the control loop).
  void sizeDescriptorBudget();

  // The state is declared first: the loops are joined before it goes.
  EngineState state_;
  Runtime runtime_;
};

}  // namespace kiv::engine::proxy
