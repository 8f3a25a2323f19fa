// Choosing the gateway of a session, the upstream user name, the gateway list
// and the charge of a binding.
#include <gtest/gtest.h>

#include <csignal>

#include "Proxy/Auth.h"
#include "support/engine_harness.h"
#include "support/http_call.h"
#include "support/ports.h"
#include "support/process.h"

namespace kiv::test {
namespace {

using engine::proxy::Auth;
using engine::proxy::GetProxyServer;
using engine::proxy::GetProxyServerFlow;
using engine::proxy::Session;

TEST(GatewaySelection, SlotsAndFallbacks) {
  Auth auth;
  engine::proxy::SetProxyServer(auth, "gw.example", 7777);
  engine::proxy::SetProxyServerRegion(auth, "10.0.0.5", 7000, "US");
  engine::proxy::SetProxyServerRegion(auth, "10.0.0.6", 7100, "DE");
  engine::proxy::SetProxyServerRegion(auth, "10.0.0.7", 7200, "de");  // case matters: ignored
  engine::proxy::SetProxyServerRegion(auth, "10.0.0.8", 7300,
                                      "EU");  // not a continent code: ignored
  struct Case {
    const char* region;
    std::string perIp, traffic;
  };
  // A region gateway given with port 7000 is used as it is per IP and one port higher for traffic,
  // 7001, while the default gateway keeps 7777 for both. The region is matched with its case, so
  // "us" falls back to the default although "US" has a slot.
  const Case cases[] = {
      {"US", "10.0.0.5:7000", "10.0.0.5:7001"},     {"DE", "10.0.0.6:7100", "10.0.0.6:7101"},
      {"SG", "gw.example:7777", "gw.example:7777"},  // no Asian gateway: the default one
      {"us", "gw.example:7777", "gw.example:7777"}, {"", "gw.example:7777", "gw.example:7777"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetProxyServer(auth, c.region), c.perIp) << c.region;
    EXPECT_EQ(GetProxyServerFlow(auth, c.region), c.traffic) << c.region;
  }
  Session session;
  session.ServerRegion = "US";
  session.CheckType = 1;
  // CheckType 1 selects the traffic address, hence 7001 and not 7000.
  EXPECT_EQ(engine::proxy::SessionGateway(auth, session), "10.0.0.5:7001");
  session.CheckType = 2;
  EXPECT_EQ(engine::proxy::SessionGateway(auth, session), "")
      << "other billing types have no gateway";
}

TEST(GatewaySelection, OverrideReplacesEveryGateway) {
  Auth auth;
  auth.overrideOn = true;
  auth.overrideHost = "127.0.0.1";
  auth.overridePort = 5555;
  // The override is switched on before the setters run, and the host and port passed here appear
  // in none of the addresses expected below.
  engine::proxy::SetProxyServer(auth, "gw.example", 7777);
  EXPECT_EQ(GetProxyServer(auth, ""), "127.0.0.1:5555");
  engine::proxy::SetProxyServerRegion(auth, "10.0.0.5", 7000, "US");
  for (const char* region : {"US", "DE", "SG"}) {
    EXPECT_EQ(GetProxyServer(auth, region), "127.0.0.1:5555") << region;
    // Under the override the traffic port is 6666, not 5555 plus one as a region slot would give.
    EXPECT_EQ(GetProxyServerFlow(auth, region), "127.0.0.1:6666") << region;
  }
}

TEST(GatewaySelection, UpstreamUserNameJoinsTheSessionFields) {
  Session s;
  s.Country = "US";
  s.City = "dallas";
  s.Sn = "S1";
  s.Server = "gw2";
  s.SessionId = "ab12";
  s.IpTime = "3600";
  s.State = "TX";
  s.ClientIp = "1.2.3.4";
  s.PoolTag = "0";
  // The order of the parts matters: the state follows the time instead of standing beside the
  // city. An empty part keeps its hyphens, which gives the double hyphen near the end, so the
  // parts after it do not move.
  EXPECT_EQ(engine::proxy::UpstreamUserName("alice", s),
            "alice-US-dallas-S1-gw2-ab12-3600-TX-1.2.3.4-0-0-0-0--0-AUTH");
}

TEST(GatewayList, ReaderAcceptsOnlyWellTypedListsWithCodeZero) {
  struct Case {
    const char* name;
    std::string text;
    bool recorded;
    std::string usGateway;  // the US slot afterwards
  };
  // A list counts as recorded when its text is accepted, even if no slot is filled, as with the
  // empty list. The port must be a JSON string but need not be numeric: "x" is stored as port 0.
  // The number 1e999 is tolerated under a key the reader does not use and refused as an id.
  const Case cases[] = {
      {"entries", R"({"code":0,"data":[{"id":1,"ip":"10.0.0.5","port":"7000","continents":"US"}]})",
       true, "10.0.0.5:7000"},
      {"keys in any case",
       R"({"Code":0,"DATA":[{"ID":1,"IP":"10.0.0.9","Port":"7000","Continents":"US"}]})", true,
       "10.0.0.9:7000"},
      {"empty list", R"({"code":0,"data":[]})", true, ""},
      {"port as a number",
       R"({"code":0,"data":[{"id":1,"ip":"10.0.0.5","port":7000,"continents":"US"}]})", false, ""},
      {"code not zero",
       R"({"code":1,"data":[{"id":1,"ip":"10.0.0.5","port":"7000","continents":"US"}]})", false,
       ""},
      {"not JSON", "gateway list", false, ""},
      {"port not a number",
       R"({"code":0,"data":[{"id":1,"ip":"10.0.0.5","port":"x","continents":"US"}]})", true,
       "10.0.0.5:0"},
      {"largest port",
       R"({"code":0,"data":[{"id":1,"ip":"10.0.0.5","port":"9223372036854775807","continents":"US"}]})",
       true, "10.0.0.5:9223372036854775807"},
      {"number beyond a double under an unknown key",
       R"({"code":0,"build":1e999,"data":[{"id":1,"ip":"10.0.0.5","port":"7000","continents":"US"}]})",
       true, "10.0.0.5:7000"},
      {"number beyond a double as the id",
       R"({"code":0,"data":[{"id":1e999,"ip":"10.0.0.5","port":"7000","continents":"US"}]})", false,
       ""},
  };
  for (const auto& c : cases) {
    // Each row gets a new Auth, so an address left by an earlier row cannot pass for this one's.
    Auth auth;
    EXPECT_EQ(engine::proxy::recordGatewayList(auth, c.text), c.recorded) << c.name;
    EXPECT_EQ(auth.slots.NAProxyServer, c.usGateway) << c.name;
  }
}

TEST(GatewayList, TrafficPortAfterTheLargestWrapsRound) {
  Auth auth;
  engine::proxy::SetProxyServerRegion(auth, "10.0.0.5", INT64_MAX, "SG");
  // The traffic port is the given port plus one, so the largest 64-bit value becomes the lowest
  // one and is stored without a refusal.
  EXPECT_EQ(auth.slots.ASProxyServerFlow, "10.0.0.5:-9223372036854775808");
}

// The refresher runs once per process, so these use the engine runner.
class RefresherProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::StandinOptions options;
    options.gateways = {{uniqueLoopbackAddress(), standin::kGatewayPort}};
    options.accounts = {{"alice", "pw"}};
    options.gatewayEntries = {{1, "127.0.0.1", "7000", "US"}};
    standin_ = std::make_unique<standin::Standin>(options);
    standin_->start();
  }
  void startRunner() {
    apiPort_ = freeTcpPort();
    std::vector<std::string> command = engineRunnerCommand(apiPort_, 50000, 10);
    command.insert(command.end(), {"--account-api", standin_->accountApiUrl(), "--line-api",
                                   standin_->lineApiUrl(), "--gateway-host", "127.0.0.9"});
    runner_ = std::make_unique<ChildProcess>(command);
  }
  std::vector<std::chrono::steady_clock::time_point> fetches() {
    std::vector<std::chrono::steady_clock::time_point> times;
    for (const auto& entry : standin_->requestLog().entries()) {
      if (entry.value("path", "") == "/api/get_continents_list") {
        // The logged milliseconds are wrapped as time points only to be subtracted from each
        // other; they are not comparable with the clock's current time.
        times.push_back(std::chrono::steady_clock::time_point(
            std::chrono::milliseconds(entry.value("time_ms", 0LL))));
      }
    }
    return times;
  }
  // Declared before the runner and therefore destroyed after it, so the engine process does not
  // outlive the server it calls.
  std::unique_ptr<standin::Standin> standin_;
  std::unique_ptr<ChildProcess> runner_;
  std::uint16_t apiPort_ = 0;
};

TEST_F(RefresherProcess, RecordsTheListRightAfterTheStart) {
  startRunner();
  ASSERT_TRUE(waitFor([&] { return fetches().size() == 1; }, std::chrono::seconds(5)));
  // The list may be fetched before the local API answers, so both are awaited before the first
  // post.
  ASSERT_TRUE(waitFor([&] { return httpGet(apiPort_, "/api/check_local").status == 200; }));
  EXPECT_EQ(postForm(apiPort_, "/api/get_server_status", {}).body,
            R"({"code":0,"data":"127.0.0.9:7777","msg":"Started successfully"})");
  // A binding in the US is carried by the listed gateway.
  const auto plain =
      decipher(postForm(apiPort_, "/api/set_port_session",
                        EngineHarness::bindingForm(freeTcpPort(), "SN-1", "gw", "US-a-b", "US"))
                   .body);
  // Only the chosen address is checked, with the per-IP port 7000; whether the charge through it
  // succeeded is left open.
  EXPECT_NE(plain.find(R"("forward_ip":"127.0.0.1:7000")"), std::string::npos) << plain;
}

TEST_F(RefresherProcess, RetriesAboutTwoSecondsAfterAFailure) {
  standin_->controls().setGatewayListFault(standin::GatewayListFault::NotDecipherable);
  startRunner();
  ASSERT_TRUE(waitFor([&] { return fetches().size() >= 2; }, std::chrono::seconds(10)));
  const auto times = fetches();
  const auto gap =
      std::chrono::duration_cast<std::chrono::milliseconds>(times[1] - times[0]).count();
  // A retry after 2000 ms passes; one sent at once or later than five seconds does not.
  EXPECT_GE(gap, 1500);
  EXPECT_LE(gap, 5000);
  ASSERT_TRUE(waitFor([&] { return httpGet(apiPort_, "/api/check_local").status == 200; }));
  // A failed list leaves the default gateway serving.
  EXPECT_EQ(postForm(apiPort_, "/api/get_server_status", {}).body,
            R"({"code":0,"data":"127.0.0.9:7777","msg":"Started successfully"})");
  runner_->kill(SIGTERM);
  EXPECT_EQ(runner_->wait(std::chrono::seconds(10)), 0);
  // The output is searched after the process has ended, when nothing more can be added to it.
  EXPECT_NE(runner_->out().find("Get country resource error: <nil>"), std::string::npos);
}

TEST(Charge, RefusedCredentialsAndUnreachableGatewaysFailTheBinding) {
  EngineHarness engine;
  engine.standin().controls().setGatewayFault({standin::GatewayFault::RefuseRequests});
  auto answer = engine.bindLine(freeTcpPort(), "SN-REFUSED-TARGET");
  EXPECT_EQ(answer["code"], -1);
  EXPECT_NE(answer["msg"].get<std::string>().find("unknown error connection refused"),
            std::string::npos)
      << answer.dump();
  // With the fault gone, the next failure can only come from the billing type.
  engine.standin().controls().clearGatewayFaults();
  // A billing type without a gateway fails the dial itself.
  answer = engine.bindLine(freeTcpPort(), "SN-NO-GATEWAY", "gw", "", "7");
  EXPECT_EQ(answer["code"], -1);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(answer["msg"].get<std::string>().rfind("socks connect tcp: ", 0), 0u) << answer.dump();
}

TEST(Charge, AUserNameLongerThan255BytesIsRefusedBeforeSending) {
  EngineHarness engine;
  // The serial takes 240 bytes by itself and the account name and other parts push the joined name
  // past 255, the most a SOCKS5 user name can hold because its length is sent as one byte.
  const auto answer = engine.bindLine(freeTcpPort(), std::string(240, 'S'));
  EXPECT_EQ(answer["code"], -1);
  const std::string message = answer["msg"];
  EXPECT_EQ(message.substr(message.size() - std::string("invalid username/password").size()),
            "invalid username/password");
}

}  // namespace
}  // namespace kiv::test
