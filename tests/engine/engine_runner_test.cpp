// The engine_runner program: it serves the engine until a stop signal,
// whatever happens to its standard input, and ends cleanly on the signal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <ostream>
#include <string>

#include "support/http_call.h"
#include "support/ports.h"
#include "support/process.h"

namespace {

using namespace kiv::test;
using namespace std::chrono_literals;

struct StopSignal {
  const char* name;
  int signal;
  friend void PrintTo(const StopSignal& s, std::ostream* out) { *out << s.name; }
};

class EngineRunnerStops : public ::testing::TestWithParam<StopSignal> {};

TEST_P(EngineRunnerStops, ServesWithItsInputClosedUntilTheSignal) {
  const std::uint16_t apiPort = freeTcpPort();
  // No provider listens at the account API: the control API runs without one.
  ChildProcess runner({binPath("engine_runner"), "--user", "alice", "--password", "pw", "--uuid",
                       "u1", "--start-port", std::to_string(freeTcpPortRange(4)), "--port-num", "4",
                       "--inner-ip", "127.0.0.1", "--udp-port", "0", "--api-port",
                       std::to_string(apiPort), "--account-api",
                       "http://127.0.0.1:" + std::to_string(freeTcpPort())});
  runner.closeInput();
  const auto serving = [&] { return httpGet(apiPort, "/api/check_local").status == 200; };
  ASSERT_TRUE(waitFor(serving, 10s)) << runner.err();
  EXPECT_TRUE(runner.running());
  EXPECT_TRUE(serving());

  runner.kill(GetParam().signal);
  EXPECT_EQ(runner.wait(10s), 0) << runner.err();
  EXPECT_EQ(httpGet(apiPort, "/api/check_local").status, 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, EngineRunnerStops,
                         ::testing::Values(StopSignal{"SIGINT", SIGINT},
                                           StopSignal{"SIGTERM", SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
