#pragma once

#include "host/engine_calls.h"

#include <cstdint>

namespace kiv::host {

// The engine linked into this program, reached through its exported entry
// points. The functions are parameters so that tests can check what crosses
// the boundary (pointers and byte counts) without starting an engine.
class LinkedEngine final : public EngineCalls {
 public:
  using InitFunction = void (*)(const char* username, std::int64_t usernameLength,
                                const char* password, std::int64_t passwordLength, const char* uuid,
                                std::int64_t uuidLength, std::int64_t startPort,
                                std::int64_t portNum, std::int64_t apiPort, std::int64_t keepPort,
                                const char* innerIp, std::int64_t innerIpLength,
                                std::int64_t udpPort, const char* overrideHost,
                                std::int64_t overrideHostLength, std::int64_t overridePort,
                                std::int64_t userBalanceIpT, std::int64_t effectiveTime);
  using OutcomeFunction = std::int64_t (*)(char* reason, std::int64_t reasonCapacity,
                                            std::int64_t* reasonLength, std::int64_t* reportPort);
  using ResetFunction = void (*)();

  // Bound to InitS5Config, S5StartOutcome and ResetS5Config.
  LinkedEngine();
  LinkedEngine(InitFunction init, OutcomeFunction outcome, ResetFunction reset);

  EngineStartOutcome init(const EngineStartArguments& arguments) override;
  void reset() override;

 private:
  InitFunction init_;
  OutcomeFunction outcome_;
  ResetFunction reset_;
};

}  // namespace kiv::host
