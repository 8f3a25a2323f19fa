#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Proxy/engine_limits.h"
#include "standin/standin.h"
#include "support/http_call.h"

namespace kiv::test {

struct EngineStart {
  std::string user = "alice";
  std::string password = "pw";
  std::string uuid = "device-1";
  std::int64_t startPort = 50000;
  std::int64_t portNum = 10;
  std::int64_t keepPort = 0;
  std::string innerIp = "127.0.0.1";
  std::int64_t udpPort = 0;
  std::string overrideHost;
  std::int64_t overridePort = 0;
  std::int64_t ipBalance = 100;
  std::int64_t effectiveTime = 3600;
};

// The engine of this process started against an in-process stand-in provider:
// the stand-in's default gateway listens on port 7777 of an address of its
// own, and the engine is pointed at it and at the stand-in's APIs.
class EngineHarness {
 public:
  explicit EngineHarness(EngineStart start = {}, standin::StandinOptions options = {});
  ~EngineHarness();

  // Calls InitS5Config with the arguments and waits until the control API answers.
  bool start(const EngineStart& start);
  void reset();
  // Makes the engine's limits these until the harness ends (the defaults again then).
  void setLimits(const engine::proxy::EngineLimits& limits);

  std::uint16_t apiPort() const { return apiPort_; }
  standin::Standin& standin() { return *standin_; }
  const std::string& gatewayHost() const { return gatewayHost_; }

  HttpAnswer post(const std::string& path,
                  const std::vector<std::pair<std::string, std::string>>& fields = {});
  HttpAnswer get(const std::string& target);

  // The form of a single-port binding of a line (serial and server plain; they
  // are enciphered here).
  static std::vector<std::pair<std::string, std::string>> bindingForm(
      int port, const std::string& sn, const std::string& server = "gw-1",
      const std::string& area = "US-dallas-TX", const std::string& region = "",
      const std::string& checkType = "0");
  // Binds a line with set_port_session and returns the deciphered envelope.
  nlohmann::json bindLine(int port, const std::string& sn, const std::string& server = "gw-1",
                          const std::string& region = "", const std::string& checkType = "0");

 private:
  std::unique_ptr<standin::Standin> standin_;
  std::string gatewayHost_;
  std::uint16_t apiPort_ = 0;
  bool limitsSet_ = false;
};

// Starts the stand-in as the provider with its gateway on `gatewayHost`, and
// points the engine at it through the environment.
std::unique_ptr<standin::Standin> startProvider(standin::StandinOptions options,
                                                const std::string& gatewayHost);

// The command line that runs engine_runner for the account alice / pw, its
// control API on 127.0.0.1:apiPort and no report port; callers add the rest.
std::vector<std::string> engineRunnerCommand(std::uint16_t apiPort, std::int64_t startPort,
                                             std::int64_t portNum);

// Enciphers / deciphers with the build's key.
std::string encipher(const std::string& plain);
std::string decipher(const std::string& message);

// Runs curl with the arguments (no shell); returns its standard output, or
// nothing when it failed.
std::optional<std::string> curl(const std::vector<std::string>& arguments, int timeoutSeconds = 10);

}  // namespace kiv::test
