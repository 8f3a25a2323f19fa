#include "main.h"

#include <boost/asio/post.hpp>

#include <string>

#include "Proxy/Api.h"
#include "Proxy/engine_state.h"
#include "lib/utils/runtime.h"

namespace {

std::string copyText(const char* bytes, std::int64_t length) {
  if (bytes == nullptr || length <= 0) return {};
  return std::string(bytes, static_cast<std::size_t>(length));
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
  proxy::state();  // created before the loops, so that it outlives them
  // Starts and resets both run on the control loop, in the order called.
  boost::asio::post(Runtime::instance().control(),
                    [arguments = std::move(arguments)] { proxy::InitProxy(arguments); });
}

void ResetS5Config() {
  using namespace kiv::engine;
  proxy::state();
  Runtime::instance().runOnControlAndWait([] { proxy::Reset(); });
}
}
