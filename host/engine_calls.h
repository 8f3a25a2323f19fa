#pragma once

#include "host/start_arguments.h"

namespace kiv::host {

// The two engine calls the host makes, behind a seam: the program binds them
// to the linked engine, tests to fakes. Both run on the engine queue's worker
// thread, never on the UI thread.
class EngineCalls {
 public:
  virtual ~EngineCalls() = default;
  // Starts the engine with checked arguments; returns once the engine runs on
  // threads of its own.
  virtual void init(const EngineStartArguments& arguments) = 0;
  // Stops the engine's control API, report socket and port listeners.
  virtual void reset() = 0;
};

}  // namespace kiv::host
