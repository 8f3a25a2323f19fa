/*
 * Drives the one engine of this process against an in-process provider, through its real start,
 * reset and control API calls. Building a harness starts the provider, points the engine at it
 * through the environment and then starts the engine; tests send forms to the control port chosen
 * for that start. The environment and the engine belong to the whole process, so two harnesses
 * alive at once would disturb each other.
 */
#include "support/engine_harness.h"

#include <cstdlib>

#include "Proxy/engine.h"
#include "lib/tavrosk/tavrosk.h"
#include "main.h"
#include "settings/runtime_settings.h"
#include "support/ports.h"
#include "support/process.h"

namespace kiv::test {

std::string encipher(const std::string& plain) {
  return tavrosk::TkEncode(plain, settings::cipherKey());
}
std::string decipher(const std::string& message) {
  return tavrosk::TkDecode(message, settings::cipherKey());
}

std::unique_ptr<standin::Standin> startProvider(standin::StandinOptions options,
                                                const std::string& gatewayHost) {
  // Replaces gateways the caller may have put in the options; the accounts are kept.
  options.gateways = {{gatewayHost, standin::kGatewayPort}};
  options.threads = 2;
  auto provider = std::make_unique<standin::Standin>(std::move(options));
  // The URLs are asked for once the provider runs. The variables overwrite those of an earlier
  // harness (last argument 1) and stay set after this provider is gone.
  provider->start();
  ::setenv("KIV_GATEWAY_HOST", gatewayHost.c_str(), 1);
  ::setenv("KIV_ACCOUNT_API_URL", provider->accountApiUrl().c_str(), 1);
  ::setenv("KIV_LINE_API_URL", provider->lineApiUrl().c_str(), 1);
  return provider;
}

EngineHarness::EngineHarness(EngineStart start, standin::StandinOptions options)
    : gatewayHost_(uniqueLoopbackAddress()) {
  // Without accounts of its own, a test gets a provider that knows exactly the user and password
  // the engine starts with.
  if (options.accounts.empty()) options.accounts = {{start.user, start.password}};
  standin_ = startProvider(std::move(options), gatewayHost_);
  // The parameter hides the member function of the same name, hence the explicit this.
  this->start(start);
}

EngineHarness::~EngineHarness() {
  // The engine is reset while the provider still answers; the provider stops last.
  reset();
  // The engine outlives the harness: the next test starts with the defaults.
  if (limitsSet_) engine::proxy::Engine::current()->setLimits({});
  standin_->stop();
}

void EngineHarness::setLimits(const engine::proxy::EngineLimits& limits) {
  engine::proxy::Engine::current()->setLimits(limits);
  limitsSet_ = true;
}

bool EngineHarness::start(const EngineStart& s) {
  // Every start takes a new control port, so apiPort() has to be read again after a restart.
  apiPort_ = freeTcpPort();
  InitS5Config(s.user.data(), static_cast<std::int64_t>(s.user.size()), s.password.data(),
               static_cast<std::int64_t>(s.password.size()), s.uuid.data(),
               static_cast<std::int64_t>(s.uuid.size()), s.startPort, s.portNum, apiPort_,
               s.keepPort, s.innerIp.data(), static_cast<std::int64_t>(s.innerIp.size()), s.udpPort,
               s.overrideHost.data(), static_cast<std::int64_t>(s.overrideHost.size()),
               s.overridePort, s.ipBalance, s.effectiveTime);
  const std::string host = s.innerIp.empty() ? "127.0.0.1" : s.innerIp;
  // False means that waitFor gave up before the control API answered with 200.
  return waitFor(
      [&] { return httpRequest("GET", apiPort_, "/api/check_local", {}, {}, host).status == 200; });
}

void EngineHarness::reset() { ResetS5Config(); }

HttpAnswer EngineHarness::post(const std::string& path,
                               const std::vector<std::pair<std::string, std::string>>& fields) {
  return postForm(apiPort_, path, fields);
}

HttpAnswer EngineHarness::get(const std::string& target) { return httpGet(apiPort_, target); }

// The user alice and the device device-1 are fixed here and match the defaults of EngineStart. For
// the serial S1 the session id is the MD5 of "S1device-1".
std::vector<std::pair<std::string, std::string>> EngineHarness::bindingForm(
    int port, const std::string& sn, const std::string& server, const std::string& area,
    const std::string& region, const std::string& checkType) {
  return {{"user_session", encipher("alice")},
          {"area", area},
          {"sn", encipher(sn)},
          {"server", encipher(server)},
          {"client_ip", "10.1.2.3"},
          {"port", std::to_string(port)},
          {"session_id", tavrosk::Md5(sn + "device-1")},
          {"region", region},
          {"check_type", checkType},
          {"operator", ""},
          {"pool_tag", "0"}};
}

nlohmann::json EngineHarness::bindLine(int port, const std::string& sn, const std::string& server,
                                       const std::string& region, const std::string& checkType) {
  const auto answer = post("/api/set_port_session",
                           bindingForm(port, sn, server, "US-dallas-TX", region, checkType));
  const std::string plain = decipher(answer.body);
  // An answer that does not decipher is parsed as it came, so a plain JSON answer still reaches
  // the test. Text that is no JSON gives a discarded value, not an exception.
  if (plain.empty()) return nlohmann::json::parse(answer.body, nullptr, false);
  return nlohmann::json::parse(plain, nullptr, false);
}

std::vector<std::string> engineRunnerCommand(std::uint16_t apiPort, std::int64_t startPort,
                                             std::int64_t portNum) {
  return {binPath("engine_runner"),
          "--user",
          "alice",
          "--password",
          "pw",
          "--uuid",
          "u1",
          "--start-port",
          std::to_string(startPort),
          "--port-num",
          std::to_string(portNum),
          "--inner-ip",
          "127.0.0.1",
          "--udp-port",
          "0",
          "--api-port",
          std::to_string(apiPort)};
}

std::optional<std::string> curl(const std::vector<std::string>& arguments, int timeoutSeconds) {
  std::vector<std::string> argv = {"curl", "-s", "-S", "-m", std::to_string(timeoutSeconds)};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // The process gets 5 s more than curl itself (15 s for the default 10), so curl's own timeout
  // ends it first. The emptied variables leave the arguments alone to decide on a proxy.
  const auto result = runProcess(
      argv, std::chrono::seconds(timeoutSeconds + 5), {},
      {"http_proxy=", "https_proxy=", "HTTP_PROXY=", "HTTPS_PROXY=", "ALL_PROXY=", "all_proxy="});
  // An empty body with exit code 0 is still a result: an empty string, not nullopt.
  if (result.exitCode != 0) return std::nullopt;
  return result.out;
}

}  // namespace kiv::test
