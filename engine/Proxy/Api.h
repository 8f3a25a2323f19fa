#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kiv::engine {
class ControlServer;
}

// The engine's start and stop.
namespace kiv::engine::proxy {

struct StartArguments {
  std::string username;
  std::string password;
  std::string uuid;
  std::int64_t startPort = 0;
  std::int64_t portNum = 0;
  std::int64_t apiPort = 0;
  std::int64_t keepPort = 0;
  std::string innerIp;
  std::int64_t udpPort = 0;
  std::string overrideHost;
  std::int64_t overridePort = 0;
  std::int64_t userBalanceIpT = 0;
  std::int64_t effectiveTime = 0;
};

// How a start ended: serving its control API, or not, and why. The report
// port is the local port of the socket the engine sends its reports from (0
// without one): the receiver tells the engine's reports from anyone else's
// datagrams by it.
struct StartOutcome {
  bool serving = false;
  std::string reason;
  std::uint16_t reportPort = 0;
};

// Starts the engine with an account (control loop). Bad arguments print
// "Run parameter error" and start nothing; the host's process goes on.
StartOutcome InitProxy(const StartArguments& arguments);

// Stops the control API, the report socket and every port listener, and
// empties the session and listener maps (control loop). Accepted connections
// relay on until they end; the gateway-list refresher keeps running.
void Reset();

// The control server with all routes registered in order (exposed for tests).
std::shared_ptr<ControlServer> makeControlServer();

}  // namespace kiv::engine::proxy
