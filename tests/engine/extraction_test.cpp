// The extraction link, batch binding, UDP line reports, the port check and
// the user-agent route, against the stand-in provider.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "lib/tavrosk/tavrosk.h"
#include "support/engine_harness.h"
#include "support/ports.h"
#include "support/process.h"
#include "support/test_servers.h"

namespace kiv::test {
namespace {

using nlohmann::json;

// The today-list file is written to the working directory: give each test one of its own.
class Extraction : public ::testing::Test {
 protected:
  // The process id keeps test programs running at the same time apart, and the counter keeps the
  // tests within one process apart, so process 4242 uses kiv-extraction-4242-0, then
  // kiv-extraction-4242-1.
  Extraction() : directory_(std::filesystem::temp_directory_path() / ("kiv-extraction-" + std::to_string(::getpid()) + "-" +
                                                                       std::to_string(counter_++))) {
    std::filesystem::create_directories(directory_);
    // The old working directory must be read before the switch, since the destructor has to return
    // to it.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
  }
  // Runs after the test body's own objects are destroyed, so an engine declared there is gone
  // before its directory is. The working directory is switched back first, so that the process is
  // not left standing in a removed directory.
  ~Extraction() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }
  // Start arguments with the three values these tests vary; the rest keep the defaults of
  // EngineStart. Tests that pass port 0 listen for no report and are after the balance or the user
  // name.
  static EngineStart withReports(std::uint16_t udpPort, std::int64_t balance = 100, std::string user = "alice") {
    EngineStart start;
    start.udpPort = udpPort;
    start.ipBalance = balance;
    start.user = std::move(user);
    return start;
  }
  std::vector<json> lineRequests(EngineHarness& engine) {
    std::vector<json> forms;
    for (const auto& entry : engine.standin().requestLog().entries()) {
      if (entry.value("path", "") == "/v2/get_line_list") forms.push_back(entry["form"]);
    }
    return forms;
  }
  std::filesystem::path directory_;
  std::filesystem::path previous_;
  static inline int counter_ = 0;
};

// Follows three extracted lines all the way: the text answer, traffic through each port, the
// sessions listed, the user names the gateway saw and the UDP report. The sink is declared before
// the engine because its port is a start argument, and so it also outlives the engine.
TEST_F(Extraction, AnswersTextLinesAndBindsEachPort) {
  UdpSink sink;
  EngineHarness engine(withReports(sink.port()));
  TestOrigin origin;
  const int first = freeTcpPortRange(3);
  const auto answer = engine.get("/api/batch_get_ip?num=3&port=" + std::to_string(first));
  EXPECT_EQ(answer.contentType, "text/plain; charset=utf-8");
  std::string expected;
  // Lines take consecutive ports from the one asked for, and every line ends in CRLF, the last
  // included.
  for (int i = 0; i < 3; ++i) expected += "127.0.0.1:" + std::to_string(first + i) + "\r\n";
  EXPECT_EQ(answer.body, expected);
  // Each port proxies through the gateway with the extracted line's session.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(curl({"--socks5-hostname", "127.0.0.1:" + std::to_string(first + i),
                    "http://127.0.0.1:" + std::to_string(origin.port()) + "/e"}),
              "origin GET /e");
  }
  const auto sessions = json::parse(engine.post("/api/get_proxy_port").body)["data"];
  ASSERT_EQ(sessions.size(), 3u);
  for (const auto& session : sessions) {
    EXPECT_EQ(session["bind_type"], 1);
    // The session id can be recomputed from the answer: it is the MD5 of the serial, as this route
    // shows it, with the device id appended without a separator.
    EXPECT_EQ(session["session_id"], tavrosk::Md5(session["sn"].get<std::string>() + "device-1"));
    bool seen = false;
    for (const auto& name : engine.standin().controls().upstreamUserNames()) {
      // One and the same user name has to meet all three conditions. The session id is searched
      // with its dashes, so that it matches only as a whole field and not as part of a longer one.
      if (name.find("-" + session["session_id"].get<std::string>() + "-") != std::string::npos &&
          name.find("-1---0-AUTH") == std::string::npos && name.find("-0-0-0-1-") != std::string::npos) {
        seen = true;
      }
    }
    EXPECT_TRUE(seen) << "the gateway saw bind type 1 and the session id of " << session.dump();
  }
  // One report of three lines.
  ASSERT_TRUE(sink.waitForCount(1, std::chrono::seconds(5)));
  const auto report = json::parse(sink.datagrams()[0].text);
  EXPECT_EQ(report["code"], 0);
  ASSERT_EQ(report["data"].size(), 3u);
  EXPECT_EQ(report["data"][0]["port"], first);
  EXPECT_EQ(report["data"][0]["is_online"], true);
  EXPECT_NE(tavrosk::TkDecode(report["data"][0]["sn"].get<std::string>(), "kivproxy.shop"), "")
      << "reported serials stay enciphered";
}

// The raw body is compared, so key order and the absence of spaces are part of what is checked.
// With first port 4000 the two entries carry 4000 and 4001.
TEST_F(Extraction, JsonAnswerListsAddressesAndPorts) {
  EngineHarness engine;
  const int first = freeTcpPortRange(2);
  const auto answer = engine.get("/api/get_ip?num=2&t=json&port=" + std::to_string(first));
  EXPECT_EQ(answer.body, R"([{"ip":"127.0.0.1","port":)" + std::to_string(first) + R"(},{"ip":"127.0.0.1","port":)" +
                             std::to_string(first + 1) + "}]");
}

// Each refusal must give its exact text, and the request log shows whether the provider was asked
// at all. The balance of 3 is what makes num=5 too many, while the other rows stay below it.
TEST_F(Extraction, RefusalsAndProviderFailures) {
  EngineHarness engine(withReports(0, 3));
  using standin::LineListFault;
  struct Case {
    const char* name;
    std::string query;
    LineListFault fault;
    std::string body;
    bool asksProvider;
  };
  const int port = freeTcpPortRange(5);
  const std::string p = "&port=" + std::to_string(port);
  // The range row asks for two ports from 65535, so the second would be 65536, past the highest
  // port. The last two rows are valid queries, and their refusal comes from the fault set in the
  // provider.
  const Case cases[] = {
      {"only a start address", "num=1&startip=1.2.3.4" + p, LineListFault::None, "No usable IP was obtained", false},
      {"num not a number", "num=x" + p, LineListFault::None, "PARAMETER_ERROR", false},
      {"first port 0", "num=1&port=0", LineListFault::None, "PARAMETER_ERROR", false},
      {"range past 65535", "num=2&port=65535", LineListFault::None, "PARAMETER_ERROR", false},
      {"balance too low", "num=5" + p, LineListFault::None, "Insufficient number of remaining IP", false},
      {"code -1", "num=1&auth=1" + p, LineListFault::CodeMinusOne, "No usable IP was obtained", true},
      {"empty list", "num=1&auth=1" + p, LineListFault::EmptyData, "No usable IP was obtained", true},
  };
  for (const auto& c : cases) {
    // The settings are replaced for every row, so a fault never carries over into the next one.
    engine.standin().controls().setLineListSettings({std::nullopt, 500, c.fault, 0});
    // Earlier rows have left their requests in the log, so only the growth during this row counts.
    const std::size_t before = lineRequests(engine).size();
    EXPECT_EQ(engine.get("/api/batch_get_ip?" + c.query).body, c.body) << c.name;
    EXPECT_EQ(lineRequests(engine).size() - before, c.asksProvider ? 1u : 0u) << c.name;
  }
  // This fault is kept out of the table because its answer has no fixed text: it is the provider's
  // own answer, a colon and the parser's message, of which only the colon is looked for.
  engine.standin().controls().setLineListSettings({std::nullopt, 500, LineListFault::NotJson, 0});
  const std::string notJson = engine.get("/api/batch_get_ip?num=1&auth=1" + p).body;
  EXPECT_NE(notJson.find(":"), std::string::npos);
  // None of the failures above may have bound a port. With no session the route answers null, not
  // an empty array.
  EXPECT_EQ(engine.post("/api/get_proxy_port").body, R"({"code":0,"data":null,"msg":"OK"})");
}

// The value random is sent as an empty field, other values go through unchanged, and zip travels
// under the name postal. The ps value is checked by its effect on the bound session, not in the
// form.
TEST_F(Extraction, ProviderFormCarriesTheQueryAndEncipheredAccount) {
  EngineHarness engine;
  const int port = freeTcpPortRange(1);
  engine.get("/api/batch_get_ip?num=1&country=random&state=TX&city=random&zip=10001&isp=random&startip=1.1.1.1&endip=1.1.1.9&ps=EU&port=" +
             std::to_string(port));
  const auto forms = lineRequests(engine);
  ASSERT_EQ(forms.size(), 1u);
  const auto& form = forms[0];
  EXPECT_EQ(form["country"], "");
  EXPECT_EQ(form["state"], "TX");
  EXPECT_EQ(form["city"], "");
  EXPECT_EQ(form["postal"], "10001");
  EXPECT_EQ(form["isp"], "");
  EXPECT_EQ(form["startip"], "1.1.1.1");
  EXPECT_EQ(form["num"], "1");
  EXPECT_EQ(tavrosk::TkDecode(form["user"].get<std::string>(), "kivproxy.shop"), "alice");
  EXPECT_EQ(json::parse(engine.post("/api/get_proxy_port").body)["data"][0]["server_region"], "DE");
}

// Compared with the test above, ps is in lower case and auth=1 is added, and the session's region
// becomes US instead of DE.
TEST_F(Extraction, RegionAutoTakesTheLinesOwn) {
  EngineHarness engine;
  const int port = freeTcpPortRange(1);
  engine.get("/api/batch_get_ip?num=1&ps=eu&auth=1&port=" + std::to_string(port));
  EXPECT_EQ(json::parse(engine.post("/api/get_proxy_port").body)["data"][0]["server_region"], "US");
}

// Of a balance of 4, three lines bound with auth=1 leave 1, so a request for two without auth is
// refused. The first check would also pass on an error text; it is the refusal that proves the
// three were counted.
TEST_F(Extraction, CounterFallsByTheLinesBoundWhateverTheAuth) {
  EngineHarness engine(withReports(0, 4));
  const int port = freeTcpPortRange(3);
  EXPECT_NE(engine.get("/api/batch_get_ip?num=3&auth=1&port=" + std::to_string(port)).body, "");
  EXPECT_EQ(engine.get("/api/batch_get_ip?num=2&port=" + std::to_string(port)).body,
            "Insufficient number of remaining IP");
}

// Both lines carry the same serial, so binding the second at port + 1 removes the session the
// first had at port. One serial never holds two ports here.
TEST_F(Extraction, RepeatedSerialLeavesOnlyTheLaterPort) {
  EngineHarness engine;
  engine.standin().controls().setLineListSettings({std::nullopt, 500, standin::LineListFault::RepeatedSerial, 0});
  const int port = freeTcpPortRange(2);
  engine.get("/api/batch_get_ip?num=2&port=" + std::to_string(port));
  const auto sessions = json::parse(engine.post("/api/get_proxy_port").body)["data"];
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0]["port"], port + 1);
}

// 61 lines are one more than two full datagrams, so the split must be 30, 30 and 1. Only lower
// bounds are set on the gaps between arrivals, so a slow machine can't fail the pauses.
TEST_F(Extraction, ReportsComeInDatagramsOfThirtyWithPauses) {
  UdpSink sink;
  EngineHarness engine(withReports(sink.port()));
  const int port = freeTcpPortRange(61);
  ASSERT_NE(engine.get("/api/batch_get_ip?num=61&port=" + std::to_string(port)).body, "");
  ASSERT_TRUE(sink.waitForCount(3, std::chrono::seconds(15)));
  const auto datagrams = sink.datagrams();
  ASSERT_EQ(datagrams.size(), 3u);
  EXPECT_EQ(json::parse(datagrams[0].text)["data"].size(), 30u);
  EXPECT_EQ(json::parse(datagrams[1].text)["data"].size(), 30u);
  EXPECT_EQ(json::parse(datagrams[2].text)["data"].size(), 1u);
  EXPECT_GE(datagrams[1].at - datagrams[0].at, std::chrono::milliseconds(450));
  EXPECT_GE(datagrams[2].at - datagrams[1].at, std::chrono::milliseconds(450));
}

TEST_F(Extraction, TodayListFileAndRoute) {
  EngineHarness engine(withReports(0, 100, "bob@example.com"));
  EXPECT_EQ(engine.get("/api/get_today_list").body, "null");
  const int port = freeTcpPortRange(3);
  engine.get("/api/batch_get_ip?num=3&port=" + std::to_string(port));
  const auto list = json::parse(engine.get("/api/get_today_list").body);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2]["port"], port + 2);
  EXPECT_EQ(list[0]["check_type"], 0);
  EXPECT_GT(list[0]["bind_time"].get<long long>(), 1700000000);
  // An ordered parse is needed to see the key order of the text. The plain json type sorts its
  // keys, which would put bind_time ahead of ip.
  EXPECT_EQ(nlohmann::ordered_json::parse(engine.get("/api/get_today_list").body)[0].begin().key(), "ip");
  // The relative name works because the fixture made its own directory the working directory.
  std::ifstream file("bob@example.com_today_list.json");
  std::string text((std::istreambuf_iterator<char>(file)), {});
  // The file holds exactly what the route answers, plus a closing newline.
  EXPECT_EQ(text, engine.get("/api/get_today_list").body + "\n");
  struct stat info {};
  ASSERT_EQ(::stat("bob@example.com_today_list.json", &info), 0);
  // The mask drops the file type bits; what is left must be read and write for the owner and
  // nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Another account starts with a list of its own.
  engine.reset();
  EngineStart other;
  other.user = "../carol";
  ASSERT_TRUE(engine.start(other));
  EXPECT_EQ(engine.get("/api/get_today_list").body, "null");
  // The provider learns of this account only now, after the start and the null answer, but before
  // the extraction that asks it for a line.
  engine.standin().controls().addAccount({"../carol", "pw"});
  engine.get("/api/batch_get_ip?num=1&port=" + std::to_string(freeTcpPortRange(1)));
  EXPECT_TRUE(std::filesystem::exists(".._carol_today_list.json")) << "the user name can't name a path";
  EXPECT_EQ(json::parse(engine.get("/api/get_today_list").body).size(), 1u);
}

// An extraction binds at most the lines asked for, and leaves out a line
// whose port can't listen: from the answer, the report, the today list and
// the counter.
TEST_F(Extraction, OnlyTheLinesAskedForAndBoundAreAnsweredReportedAndCounted) {
  UdpSink sink;
  EngineHarness engine(withReports(sink.port(), 100));
  // The provider returns five lines although three are asked for. Five free ports are reserved, so
  // that the two extra lines would have had somewhere to listen and would show up among the
  // sessions if they were bound.
  engine.standin().controls().setLineListSettings({5, 500, standin::LineListFault::None, 0});
  const int port = freeTcpPortRange(5);
  boost::asio::io_context io;
  // Occupies the second port on all IPv4 addresses for the rest of the test, so the engine can't
  // listen there.
  boost::asio::ip::tcp::acceptor squatter(
      io, {boost::asio::ip::address_v4::any(), static_cast<std::uint16_t>(port + 1)});
  const auto answer = engine.get("/api/batch_get_ip?num=3&port=" + std::to_string(port));
  // The third line keeps port + 2: a line that fails leaves a gap and does not move the later ones
  // up.
  EXPECT_EQ(answer.body, "127.0.0.1:" + std::to_string(port) +
                             "\r\n127.0.0.1:" + std::to_string(port + 2) + "\r\n");
  ASSERT_TRUE(sink.waitForCount(1, std::chrono::seconds(15)));
  EXPECT_EQ(json::parse(sink.datagrams()[0].text)["data"].size(), 2u);
  EXPECT_EQ(json::parse(engine.get("/api/get_today_list").body).size(), 2u);
  std::set<int> bound;
  const auto sessions = json::parse(engine.post("/api/get_proxy_port").body);
  for (const auto& session : sessions["data"]) bound.insert(session["port"].get<int>());
  EXPECT_EQ(bound, (std::set<int>{port, port + 2})) << "the provider's extra lines are not bound";
  // The counter fell by the two lines bound (a binding answers it less one).
  const int other = freeTcpPortRange(1);
  // 100 less the two lines bound is 98, and the binding answers one less, 97. Had the failed line
  // been counted too, this would be 96.
  EXPECT_EQ(engine.bindLine(other, "SN-COUNTER")["data"]["user_rem_ip_num"], 97);

  // When no line could be bound the caller learns so, and nothing is counted.
  const auto none = engine.get("/api/batch_get_ip?num=1&port=" + std::to_string(port + 1));
  EXPECT_EQ(none.body, "No usable IP was obtained");
  EXPECT_EQ(json::parse(engine.get("/api/get_today_list").body).size(), 2u);
  // Binding the same serial to the same port again still answers 97, so neither the failed
  // extraction nor the earlier binding has lowered the counter.
  EXPECT_EQ(engine.bindLine(other, "SN-COUNTER")["data"]["user_rem_ip_num"], 97);
}

// The middle item's area has two parts where the others have three, and that alone makes it the
// bad one. It must not stop the item after it from being bound.
TEST_F(Extraction, TodayBatchBindsGoodItemsAndPassesOverBadOnes) {
  EngineHarness engine;
  const int port = freeTcpPortRange(3);
  json items = json::array();
  for (int i = 0; i < 3; ++i) {
    items.push_back({{"user_session", ""},
                     {"area", i == 1 ? "US-Texas" : "US-dallas-TX"},
                     {"sn", encipher("TODAY-" + std::to_string(i))},
                     {"server", encipher("gw")},
                     {"client_ip", "10.0.0.1"},
                     {"port", port + i},
                     {"session_id", "s"},
                     {"region", ""},
                     {"check_type", 0}});
  }
  const std::string data = items.dump();
  // The answer repeats the posted text unchanged with code 0, even though an item was passed over.
  // Only the session list tells what was really bound.
  EXPECT_EQ(engine.post("/api/batch_set_port_session", {{"data", data}}).body,
            json({{"code", 0}, {"data", data}, {"msg", "OK"}}).dump());
  const auto sessions = json::parse(engine.post("/api/get_proxy_port").body)["data"];
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0]["port"], port);
  EXPECT_EQ(sessions[1]["port"], port + 2);
  // Ports bound from this batch have bind type 0, where extracted ones have 1.
  EXPECT_EQ(sessions[0]["bind_type"], 0);
  EXPECT_EQ(engine.post("/api/batch_set_port_session", {{"data", "[]"}}).body, R"({"code":0,"data":"[]","msg":"OK"})");
  // Text that does not parse is still answered with code 0; the caller can tell only from data,
  // which is then something other than what was posted.
  const auto notJson = json::parse(engine.post("/api/batch_set_port_session", {{"data", "{oops"}}).body);
  EXPECT_EQ(notJson["code"], 0);
  EXPECT_NE(notJson["data"], "{oops");
}

// The page is fetched through the given port, and msg carries that port on success and failure
// alike. A failure has code 1 and puts a text in data.
TEST_F(Extraction, PortCheckGoesThroughTheEnginesOwnPort) {
  EngineHarness engine;
  TestOrigin origin("127.0.0.1", "page body");
  const int port = freeTcpPort();
  ASSERT_EQ(engine.bindLine(port, "SN-CHECK")["code"], 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(origin.port()) + "/check";
  EXPECT_EQ(engine.post("/api/check_port_status", {{"port", std::to_string(port)}, {"check_url", url}}).body,
            R"({"code":0,"data":"page body","msg":")" + std::to_string(port) + R"("})");
  const int unbound = freeTcpPort();
  const auto failed = json::parse(
      engine.post("/api/check_port_status", {{"port", std::to_string(unbound)}, {"check_url", url}}).body);
  EXPECT_EQ(failed["code"], 1);
  EXPECT_EQ(failed["msg"], std::to_string(unbound));
  EXPECT_NE(failed["data"], "");
  // The port used here is the bound one that worked above, so the failure comes from the file
  // address alone.
  const auto notWeb = json::parse(
      engine.post("/api/check_port_status", {{"port", std::to_string(port)}, {"check_url", "file:///etc/passwd"}}).body);
  EXPECT_EQ(notWeb["code"], 1);
}

// Without a tag the route makes 100 entries, with chrome up to id 50 and firefox from id 51. Ids
// start at 1, so index 49 holds id 50.
TEST_F(Extraction, UserAgentTags) {
  EngineHarness engine;
  const auto standard = json::parse(engine.post("/api/create_useragent").body);
  EXPECT_EQ(standard["msg"], "crate user agent success");
  ASSERT_EQ(standard["data"].size(), 100u);
  EXPECT_EQ(standard["data"][49]["tag"], "chrome");
  EXPECT_EQ(standard["data"][50]["id"], 51);
  EXPECT_EQ(standard["data"][50]["tag"], "firefox");
  // Groups are tag:count, joined by dashes. Opera yields no entries but still uses up its three
  // ids: safari takes 1 and 2, opera skips 3 to 5, and ie gets 6.
  const auto mixed = json::parse(engine.post("/api/create_useragent", {{"tag", "safari:2-opera:3-ie:1"}}).body)["data"];
  ASSERT_EQ(mixed.size(), 3u);
  EXPECT_EQ(mixed[1]["id"], 2);
  EXPECT_EQ(mixed[2]["id"], 6);
  EXPECT_EQ(mixed[2]["tag"], "ie");
  const auto random = json::parse(engine.post("/api/create_useragent", {{"tag", "random:3"}}).body);
  for (const auto& item : random["data"]) {
    const std::string text = item["user_agent"];
    // The tag drawn at random is checked against the text itself. Chrome is looked for first, and
    // a text naming neither browser has to be tagged ie.
    const std::string tag = text.find("Chrome") != std::string::npos    ? "chrome"
                            : text.find("Firefox") != std::string::npos ? "firefox"
                                                                        : "ie";
    EXPECT_EQ(item["tag"], tag);
  }
  // A count that is not a number gives an empty list and success, while a tag with no count at all
  // is a parameter error.
  EXPECT_EQ(engine.post("/api/create_useragent", {{"tag", "chrome:x"}}).body,
            R"({"code":0,"data":[],"msg":"crate user agent success"})");
  EXPECT_EQ(engine.post("/api/create_useragent", {{"tag", "chrome"}}).body, R"({"code":-1,"data":{},"msg":"PARAMETER_ERROR"})");
  // The count is capped at 10000, which bounds the work and the answer size one request can cause.
  EXPECT_EQ(json::parse(engine.post("/api/create_useragent", {{"tag", "chrome:999999999"}}).body)["data"].size(), 10000u);
}

// The code of -1 is the provider's own and is passed on as it came.
TEST_F(Extraction, IpBalanceRouteRelaysTheProvidersAnswer) {
  EngineHarness engine;
  const auto answer = engine.get("/api/get_ip_balance");
  EXPECT_EQ(answer.contentType, "text/plain; charset=utf-8");
  EXPECT_EQ(json::parse(answer.body)["code"], -1) << "no session id is known to the engine";
}

}  // namespace
}  // namespace kiv::test
