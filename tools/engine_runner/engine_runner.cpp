// Runs the engine in a process of its own, for tests, benchmarks and local use,
// until SIGINT or SIGTERM. It never reads its standard input, so that it can
// run as a background job of an interactive shell (which stops jobs that read
// the terminal) or with its input closed.
#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "lib/utils/go_text.h"
#include "main.h"

namespace {

struct Options {
  std::string user, password, uuid, innerIp, overrideHost;
  std::int64_t startPort = 0, portNum = 0, apiPort = 10456, keepPort = 0, udpPort = 10003,
               overridePort = 0, ipBalance = 0, effectiveTime = 0;
};

constexpr const char* kUsage =
    "usage: engine_runner --user U --password P [--uuid ID] --start-port N --port-num N\n"
    "         [--api-port 10456] [--keep-port 0] [--inner-ip ADDR] [--udp-port 10003]\n"
    "         [--override-host HOST --override-port N] [--ip-balance N] [--effective-time S]\n"
    "         [--account-api URL] [--line-api URL] [--gateway-host HOST] [--ipinfo-host HOST]\n"
    "Runs until SIGINT (Ctrl-C) or SIGTERM.\n";

void start(const Options& o) {
  InitS5Config(o.user.data(), static_cast<std::int64_t>(o.user.size()), o.password.data(),
               static_cast<std::int64_t>(o.password.size()), o.uuid.data(),
               static_cast<std::int64_t>(o.uuid.size()), o.startPort, o.portNum, o.apiPort,
               o.keepPort, o.innerIp.data(), static_cast<std::int64_t>(o.innerIp.size()), o.udpPort,
               o.overrideHost.data(), static_cast<std::int64_t>(o.overrideHost.size()),
               o.overridePort, o.ipBalance, o.effectiveTime);
}

std::optional<Options> parse(int argc, char** argv) {
  Options o;
  const std::map<std::string, std::string*> texts = {{"--user", &o.user},
                                                     {"--password", &o.password},
                                                     {"--uuid", &o.uuid},
                                                     {"--inner-ip", &o.innerIp},
                                                     {"--override-host", &o.overrideHost}};
  const std::map<std::string, std::int64_t*> numbers = {
      {"--start-port", &o.startPort}, {"--port-num", &o.portNum},
      {"--api-port", &o.apiPort},     {"--keep-port", &o.keepPort},
      {"--udp-port", &o.udpPort},     {"--override-port", &o.overridePort},
      {"--ip-balance", &o.ipBalance}, {"--effective-time", &o.effectiveTime}};
  // Build settings the runner may override; the engine reads them from the environment.
  const std::map<std::string, const char*> settings = {{"--account-api", "KIV_ACCOUNT_API_URL"},
                                                       {"--line-api", "KIV_LINE_API_URL"},
                                                       {"--gateway-host", "KIV_GATEWAY_HOST"},
                                                       {"--ipinfo-host", "KIV_IPINFO_HOST"}};
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") return std::nullopt;
    if (i + 1 >= argc) {
      std::cerr << "missing value for " << flag << "\n";
      return std::nullopt;
    }
    const std::string value = argv[++i];
    if (auto t = texts.find(flag); t != texts.end()) {
      *t->second = value;
    } else if (auto n = numbers.find(flag); n != numbers.end()) {
      const auto number = kiv::engine::parseDecimal(value);
      if (!number) {
        std::cerr << "not a number for " << flag << ": " << value << "\n";
        return std::nullopt;
      }
      *n->second = *number;
    } else if (auto s = settings.find(flag); s != settings.end()) {
      ::setenv(s->second, value.c_str(), 1);
    } else {
      std::cerr << "unknown flag " << flag << "\n";
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse(argc, argv);
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }
  // Blocked before the engine starts its threads, so that they inherit the
  // mask and the signals wait here instead of ending the process mid-write.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  start(*options);
  int received = 0;
  sigwait(&stopSignals, &received);
  ResetS5Config();
  return 0;
}
