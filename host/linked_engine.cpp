#include "host/linked_engine.h"

#include "engine/main.h"

#include <algorithm>
#include <array>

namespace kiv::host {

LinkedEngine::LinkedEngine() : LinkedEngine(&InitS5Config, &S5StartOutcome, &ResetS5Config) {}

LinkedEngine::LinkedEngine(InitFunction init, OutcomeFunction outcome, ResetFunction reset)
    : init_(init), outcome_(outcome), reset_(reset) {}

EngineStartOutcome LinkedEngine::init(const EngineStartArguments& arguments) {
  // The engine copies its texts before it returns, so the bytes of this call's
  // arguments are all it needs: nothing is allocated for the engine to keep.
  // Keep-port, override host and override port are not used by this program.
  static constexpr char kNoOverrideHost[] = "";
  init_(arguments.username.constData(), arguments.username.size(), arguments.password.constData(),
        arguments.password.size(), arguments.uuid.constData(), arguments.uuid.size(),
        arguments.startPort, arguments.portNum, arguments.apiPort,
        /*keepPort=*/0, arguments.innerIp.constData(), arguments.innerIp.size(), arguments.udpPort,
        kNoOverrideHost, /*overrideHostLength=*/0, /*overridePort=*/0, arguments.userBalanceIpT,
        arguments.effectiveTime);

  // The engine's reasons are short lines ("listen tcp ...: address already
  // in use"); a longer one is cut.
  std::array<char, 512> reason{};
  std::int64_t reasonLength = 0;
  std::int64_t reportPort = 0;
  const bool serving = outcome_(reason.data(), reason.size(), &reasonLength, &reportPort) != 0;
  const auto shown = std::clamp<std::int64_t>(reasonLength, 0, reason.size());
  return {.serving = serving,
          .reason = QString::fromUtf8(reason.data(), static_cast<qsizetype>(shown)),
          .reportPort = static_cast<quint16>(std::clamp<std::int64_t>(reportPort, 0, 65535))};
}

void LinkedEngine::reset() { reset_(); }

}  // namespace kiv::host
