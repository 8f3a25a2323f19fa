#pragma once

#include "host/start_arguments.h"

namespace kiv::host {

// How an engine start ended: serving its control API, or not and why. The
// report port is the local UDP port its reports come from (0 without).
struct EngineStartOutcome {
  bool serving = false;
  QString reason;
  quint16 reportPort = 0;
};

// The two engine calls the host makes, behind a seam: the program binds them
// to the linked engine, tests to fakes. Both run on the engine queue's worker
// thread, never on the UI thread.
class EngineCalls {
 public:
  virtual ~EngineCalls() = default;
  // Starts the engine with checked arguments; returns once the start has
  // ended (the engine then runs on threads of its own), with how it ended.
  virtual EngineStartOutcome init(const EngineStartArguments& arguments) = 0;
  // Stops the engine's control API, report socket and port listeners.
  virtual void reset() = 0;
};

}  // namespace kiv::host
