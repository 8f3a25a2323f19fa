#include "main.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "Proxy/engine.h"

namespace {

std::string copyText(const char* bytes, std::int64_t length) {
  if (bytes == nullptr || length <= 0) return {};
  return std::string(bytes, static_cast<std::size_t>(length));
}

// The engine the entry points drive: one a test made, or else the process's
// own, made on first use and ended with the process (its destructor ends
// every connection and task it still runs).
kiv::engine::proxy::Engine& engine() {
  using kiv::engine::proxy::Engine;
  static std::mutex lock;
  static std::unique_ptr<Engine> processEngine;
  std::lock_guard guard(lock);
  if (Engine* existing = Engine::current()) return *existing;
  processEngine = std::make_unique<Engine>();
  return *processEngine;
}

}  // namespace

extern "C" {

void InitS5Config(const char* username, std::int64_t usernameLength, const char* password,
                  std::int64_t passwordLength, const char* uuid, std::int64_t uuidLength,
                  std::int64_t startPort, std::int64_t portNum, std::int64_t apiPort,
                  std::int64_t keepPort, const char* innerIp, std::int64_t innerIpLength,
                  std::int64_t udpPort, const char* overrideHost, std::int64_t overrideHostLength,
                  std::int64_t overridePort, std::int64_t userBalanceIpT,
                  std::int64_t effectiveTime) {
  using namespace kiv::engine;
  // The texts are copied now: the caller may free its bytes once we return.
  proxy::StartArguments arguments{copyText(username, usernameLength),
                                  copyText(password, passwordLength),
                                  copyText(uuid, uuidLength),
                                  startPort,
                                  portNum,
                                  apiPort,
                                  keepPort,
                                  copyText(innerIp, innerIpLength),
                                  udpPort,
                                  copyText(overrideHost, overrideHostLength),
                                  overridePort,
                                  userBalanceIpT,
                                  effectiveTime};
  // Starts and resets both run on the control loop, in the order called.
  engine().start(std::move(arguments));
}

std::int64_t S5StartOutcome(char* reason, std::int64_t reasonCapacity, std::int64_t* reasonLength,
                            std::int64_t* reportPort) {
  const kiv::engine::proxy::StartOutcome outcome = engine().lastStartOutcome();
  const auto length = static_cast<std::int64_t>(outcome.reason.size());
  if (reason != nullptr && reasonCapacity > 0) {
    std::memcpy(reason, outcome.reason.data(),
                static_cast<std::size_t>(std::min(length, reasonCapacity)));
  }
  if (reasonLength != nullptr) *reasonLength = length;
  if (reportPort != nullptr) *reportPort = outcome.reportPort;
  return outcome.serving ? 1 : 0;
}

void ResetS5Config() { engine().reset(); }
}
