#include "Proxy/engine_state.h"

namespace kiv::engine::proxy {

EngineState& EngineState::instance() {
  // Never destroyed: tasks on the engine's loops may still read it while the
  // process exits.
  static EngineState* state = new EngineState();
  return *state;
}

}  // namespace kiv::engine::proxy
