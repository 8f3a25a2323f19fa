#include "host/linked_engine.h"

#include "engine/main.h"

namespace kiv::host {

LinkedEngine::LinkedEngine() : LinkedEngine(&InitS5Config, &ResetS5Config) {}

LinkedEngine::LinkedEngine(InitFunction init, ResetFunction reset) : init_(init), reset_(reset) {}

void LinkedEngine::init(const EngineStartArguments& arguments) {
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
}

void LinkedEngine::reset() { reset_(); }

}  // namespace kiv::host
