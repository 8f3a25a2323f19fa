// The engine's start, stop and control API as a caller on this machine sees them.
#include <gtest/gtest.h>

#include <unistd.h>

#include "Proxy/engine.h"
#include "lib/lib.h"
#include "main.h"
#include "support/engine_harness.h"
#include "support/ports.h"
#include "support/process.h"
#include "support/test_servers.h"

namespace kiv::test {
namespace {

// Pins the answers byte for byte, since callers may depend on the key order, the null against the
// empty string, and the content type. The rows also show that check_local takes both methods,
// while a trailing slash makes it an unknown path.
TEST(ControlApi, EnvelopesAreByteExactWithStatusAndContentType) {
  EngineHarness engine;
  struct Case {
    const char* name;
    std::string method;
    std::string target;
    int status;
    std::string contentType;
    std::string body;
  };
  const Case cases[] = {
      {"check_local by POST", "POST", "/api/check_local", 200, "text/html; charset=utf-8",
       R"({"code":0,"data":"","msg":"OK"})"},
      {"check_local by GET", "GET", "/api/check_local", 200, "text/html; charset=utf-8",
       R"({"code":0,"data":"","msg":"OK"})"},
      {"no sessions", "POST", "/api/get_proxy_port", 200, "text/html; charset=utf-8",
       R"({"code":0,"data":null,"msg":"OK"})"},
      {"reset_port", "POST", "/api/reset_port", 200, "text/html; charset=utf-8",
       R"({"code":0,"data":"","msg":"OK"})"},
      {"return_ip", "GET", "/api/return_ip?sn=a&ip=1.2.3.4", 200, "text/plain; charset=utf-8",
       "please login first"},
      {"wrong method", "GET", "/api/set_port_session", 404, "", ""},
      {"unknown path", "POST", "/api/nothing", 404, "", ""},
      {"path with a trailing slash", "POST", "/api/check_local/", 404, "", ""},
  };
  for (const auto& c : cases) {
    const auto answer = httpRequest(c.method, engine.apiPort(), c.target, {}, {});
    EXPECT_EQ(answer.status, c.status) << c.name;
    // The 404 rows leave type and body blank because just their status is compared.
    if (c.status == 200) {
      EXPECT_EQ(answer.contentType, c.contentType) << c.name;
      EXPECT_EQ(answer.body, c.body) << c.name;
    }
  }
}

TEST(ControlApi, JsonReturnEscapesLikeTheEnvelopesAlwaysHave) {
  // Without a data argument the envelope carries an empty object, not an empty string.
  EXPECT_EQ(engine::JsonReturn(-1, "PARAMETER_ERROR").body,
            R"({"code":-1,"data":{},"msg":"PARAMETER_ERROR"})");
  EXPECT_EQ(engine::JsonReturn(0, "a<b>&c", "x<y").body,
            R"({"code":0,"data":"x\u003cy","msg":"a\u003cb\u003e\u0026c"})");
  // This form wraps the same envelope but enciphers the whole body, so it has to be deciphered
  // before the comparison; the content type stays that of the plain form.
  const auto enciphered = engine::JsonTkReturn(0, "OK", "x");
  EXPECT_EQ(enciphered.contentType, "text/html; charset=utf-8");
  EXPECT_EQ(decipher(enciphered.body), R"({"code":0,"data":"x","msg":"OK"})");
}

TEST(ControlApi, StartResetAndStartAgain) {
  EngineHarness engine;
  // Taken before the reset, so that the next check asks the port that was being served. Status 0
  // stands for no HTTP answer at all.
  const std::uint16_t first = engine.apiPort();
  engine.reset();
  EXPECT_EQ(httpGet(first, "/api/check_local").status, 0)
      << "the control API still answers after a reset";
  EXPECT_TRUE(engine.start({}));
  EXPECT_EQ(engine.get("/api/check_local").body, R"({"code":0,"data":"","msg":"OK"})");
}

TEST(ControlApi, BadStartArgumentsStartNothingAndKeepTheProcess) {
  EngineHarness engine;
  // The harness starts an engine of its own; it has to be stopped first, or the refused starts
  // below would meet a running one.
  engine.reset();
  struct Case {
    const char* name;
    std::string user, password;
    std::int64_t startPort, portNum, apiPort;
  };
  const Case cases[] = {
      {"empty user", "", "pw", 50000, 10, 1},      {"empty password", "alice", "", 50000, 10, 1},
      {"start port 0", "alice", "pw", 0, 10, 1},   {"port count 0", "alice", "pw", 50000, 0, 1},
      {"api port 0", "alice", "pw", 50000, 10, 0},
  };
  for (const auto& c : cases) {
    const std::uint16_t port = freeTcpPort();
    // The 1 in the table just means "not zero"; the real port is picked here. In the "api port 0"
    // row the engine is given 0 while the probe below still asks the free port.
    const std::int64_t apiPort = c.apiPort == 0 ? 0 : port;
    InitS5Config(c.user.data(), static_cast<std::int64_t>(c.user.size()), c.password.data(),
                 static_cast<std::int64_t>(c.password.size()), "u", 1, c.startPort, c.portNum,
                 apiPort, 0, "127.0.0.1", 9, 0, "", 0, 0, 0, 0);
    // A start that was refused leaves nothing to answer (and the process runs on).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(httpGet(port, "/api/check_local").status, 0) << c.name;
  }
  EngineStart negative;
  negative.startPort = -1;
  EXPECT_TRUE(engine.start(negative)) << "only 0 is refused, not a negative start port";
}

TEST(ControlApi, InnerAddressChoosesTheInterfaces) {
  EngineHarness engine;  // 127.0.0.1: loopback only
  // A second loopback address tells the two starts apart: the same request gets no answer under
  // the first and 200 under the second.
  const std::string otherLoopback = uniqueLoopbackAddress();
  EXPECT_EQ(httpRequest("GET", engine.apiPort(), "/api/check_local", {}, {}, otherLoopback).status,
            0);
  engine.reset();
  EngineStart everywhere;
  everywhere.innerIp = "";
  ASSERT_TRUE(engine.start(everywhere));
  EXPECT_EQ(httpRequest("GET", engine.apiPort(), "/api/check_local", {}, {}, otherLoopback).status,
            200);
}

TEST(ControlApi, AStartWithoutReportPortServesAndSendsNoNotices) {
  UdpSink sink;
  EngineHarness engine;  // UDP port 0
  // Freeing a port answers the caller in the usual way even though no report port is set.
  EXPECT_EQ(engine.post("/api/free_port", {{"port", "50001"}}).body,
            R"({"code":0,"data":"50001","msg":"OK"})");
  EXPECT_EQ(engine.get("/api/free_all_port").body,
            R"({"code":0,"data":"free all port success","msg":"OK"})");
  // Silence can't be waited for, so the test allows a fixed time for a datagram to turn up.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(sink.datagrams().empty());
}

TEST(ControlApi, NoticesGoToTheReportPort) {
  UdpSink sink;
  EngineStart start;
  start.udpPort = sink.port();
  EngineHarness engine(start);
  // The list is passed on as it was sent: the "x", which is no port, appears unchanged in the
  // notice below.
  engine.post("/api/free_port", {{"port", "50001,x"}});
  engine.post("/api/freed_proxy_port");
  // Asserted, not just expected, because the next lines index the first two datagrams. They are
  // compared in the order of the two calls: code 50 for the named ports, then code 100 for freeing
  // all.
  ASSERT_TRUE(sink.waitForCount(2, std::chrono::seconds(5)));
  EXPECT_EQ(sink.datagrams()[0].text, R"({"code":50,"data":"50001,x","msg":"success"})");
  EXPECT_EQ(sink.datagrams()[1].text, R"({"code":100,"data":"free all port","msg":"success"})");
}

TEST(ControlApi, ServerStatusNamesTheDefaultGateway) {
  EngineHarness engine;
  // The raw string is split to splice in the harness's gateway host; the port after it is fixed
  // text in the expectation.
  EXPECT_EQ(
      engine.post("/api/get_server_status").body,
      R"({"code":0,"data":")" + engine.gatewayHost() + R"(:7777","msg":"Started successfully"})");
}

TEST(ControlApi, ExtractionAnswersPlainTextWithoutAnEnvelope) {
  EngineHarness engine;
  // A count that is no number is refused in bare text, so callers of this path can't expect a JSON
  // code to test.
  const auto answer = engine.get("/api/batch_get_ip?num=x");
  EXPECT_EQ(answer.contentType, "text/plain; charset=utf-8");
  EXPECT_EQ(answer.body, "PARAMETER_ERROR");
}

TEST(ControlApi, RefreshedBalanceBoundsTheNextExtraction) {
  EngineHarness engine;
  EXPECT_EQ(engine.post("/api/refreshUserIpBalance", {{"balance", "5"}}).body,
            R"({"code":0,"data":"","msg":"OK"})");
  // One more than the balance of 5 just set, so the request is refused.
  EXPECT_EQ(engine.get("/api/batch_get_ip?num=6&port=51000").body,
            "Insufficient number of remaining IP");
  // A balance that is no number does not leave the earlier 5 in force: a request for one address
  // would fit within 5, yet it is refused too.
  engine.post("/api/refreshUserIpBalance", {{"balance", "x"}});
  EXPECT_EQ(engine.get("/api/batch_get_ip?num=1&port=51000").body,
            "Insufficient number of remaining IP");
}

TEST(ControlApi, KeepPortSurvivesALaterStartWithoutOne) {
  EngineStart start;
  start.keepPort = freeTcpPort();
  EngineHarness engine(start);
  const int keep = static_cast<int>(start.keepPort);
  const int other = freeTcpPort();
  ASSERT_EQ(engine.bindLine(keep, "KEEP-1")["code"], 0);
  engine.reset();
  start.keepPort = 0;  // a later start without a keep port keeps the earlier one
  ASSERT_TRUE(engine.start(start));
  // Both ports are bound again under the second start, so that the release below has one session
  // to drop and one to spare.
  ASSERT_EQ(engine.bindLine(keep, "KEEP-1")["code"], 0);
  ASSERT_EQ(engine.bindLine(other, "OTHER-1")["code"], 0);
  engine.post("/api/freed_proxy_port");
  const auto sessions = nlohmann::json::parse(engine.post("/api/get_proxy_port").body);
  // Exactly one session may remain; the size is asserted before element 0 is read.
  ASSERT_EQ(sessions["data"].size(), 1u);
  EXPECT_EQ(sessions["data"][0]["port"], keep);
}

// A caller that is slow to send its request, or idle between requests, is
// closed once the limit has passed.
TEST(ControlApi, SlowAndIdleConnectionsAreClosedAtTheLimits) {
  EngineHarness engine;
  engine::proxy::EngineLimits limits;
  // Short limits let the test see the closes quickly. They are set before the connections below
  // are opened.
  limits.control.head = std::chrono::milliseconds(300);
  limits.control.idle = std::chrono::milliseconds(300);
  engine.setLimits(limits);
  const std::string request = "GET /api/check_local HTTP/1.1\r\nHost: x\r\n\r\n";
  struct Case {
    const char* name;
    std::string sent;
    std::string answerStart;
  };
  // An empty answerStart matches whatever was received, so those rows check the close itself. The
  // last row sends a whole request and must get its answer before the idle limit closes it.
  const Case cases[] = {
      {"sends nothing", "", ""},
      {"half a request line", "GET /api/check_lo", ""},
      {"a head without its end", "GET /api/check_local HTTP/1.1\r\nHost: x\r\n", ""},
      {"half a body", "POST /api/check_local HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc",
       ""},
      {"idle after an answer", request, "HTTP/1.1 200 OK\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient connection(engine.apiPort());
    connection.send(c.sent);
    const auto [received, closed] = connection.readUntilClosed();
    EXPECT_TRUE(closed);
    // rfind from position 0 tests for a prefix without searching the rest of the text.
    EXPECT_EQ(received.rfind(c.answerStart, 0), 0u) << received;
  }
  // Closing the slow callers must not stop the API from serving a new one.
  EXPECT_EQ(engine.get("/api/check_local").status, 200);
}

// Reads one answer of a connection that stays open: its head, then its body
// by its length.
std::string readAnswer(RawClient& client) {
  std::string answer;
  // Reads byte by byte so as to stop exactly at the blank line; a larger read could take part of
  // the body and make the length below too long for what is left.
  while (answer.find("\r\n\r\n") == std::string::npos) {
    const std::string byte = client.read(1);
    // Nothing more came, so the partial head is returned and the caller's comparison fails on it
    // instead of this loop running forever.
    if (byte.empty()) return answer;
    answer += byte;
  }
  const std::size_t length = answer.find("Content-Length: ");
  if (length == std::string::npos) return answer;
  // 16 is the length of "Content-Length: ", and stoul stops at the carriage return. For the
  // check_local envelope that gives 31, so 31 more bytes are read.
  return answer + client.read(std::stoul(answer.substr(length + 16)));
}

// The control API holds only so many connections. At the cap the one that
// has waited longest without a request head (silent, half-sent, or idle
// after an answer) is closed to admit the new one; the limits are long here,
// so that only that eviction closes anything.
TEST(ControlApi, AtTheCapTheLongestWaitingWithoutAHeadMakesRoom) {
  EngineHarness engine;
  engine::proxy::EngineLimits limits;
  limits.control.connections = 3;
  limits.control.head = std::chrono::hours(1);
  limits.control.idle = std::chrono::hours(1);
  engine.setLimits(limits);
  const std::string request = "GET /api/check_local HTTP/1.1\r\nHost: x\r\n\r\n";
  const auto held = [] { return engine::proxy::Engine::current()->connectionCount(); };
  RawClient silent(engine.apiPort());
  // Waiting for the count before opening the next connection fixes the order in which they began
  // to wait, and the evictions below depend on that order.
  ASSERT_TRUE(waitFor([&] { return held() == 1; }));
  RawClient halfSent(engine.apiPort());
  halfSent.send("GET /api/check_lo");
  ASSERT_TRUE(waitFor([&] { return held() == 2; }));
  RawClient idleAfterAnswer(engine.apiPort());
  idleAfterAnswer.send(request);
  // Reading the whole answer makes sure this connection has turned idle, and so has waited the
  // shortest of the three, before any newcomer arrives.
  ASSERT_EQ(readAnswer(idleAfterAnswer).rfind("HTTP/1.1 200 OK\r\n", 0), 0u);

  struct Case {
    const char* name;
    RawClient& closed;
  };
  // The rows refer to the clients above and stand in the order of their waiting, which is the
  // order they must be closed in.
  const Case cases[] = {
      {"sends nothing", silent},
      {"half a request line", halfSent},
      {"idle after an answer", idleAfterAnswer},
  };
  // Newcomers stay open so that the cap of 3 remains full. The first replaces the silent client,
  // leaving half-sent, idle and newcomer; it then turns idle itself but has waited the shortest,
  // so the second evicts the half-sent one and the third the idle one.
  std::vector<std::unique_ptr<RawClient>> newcomers;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    newcomers.push_back(std::make_unique<RawClient>(engine.apiPort()));
    newcomers.back()->send(request);
    EXPECT_EQ(readAnswer(*newcomers.back()).rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    const auto [received, closed] = c.closed.readUntilClosed();
    EXPECT_TRUE(closed);
  }
}

// When every connection at the cap has a request under way, a new one is
// accepted and closed at once, and room comes back as soon as one leaves.
TEST(ControlApi, ConnectionsBeyondTheCapAreClosedAtOnceWhenAllAreBusy) {
  EngineHarness engine;
  engine::proxy::EngineLimits limits;
  limits.control.connections = 4;
  engine.setLimits(limits);
  std::vector<std::unique_ptr<RawClient>> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(std::make_unique<RawClient>(engine.apiPort()));
    // A whole head and part of its body: a request under way.
    held.back()->send("POST /api/check_local HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc");
  }
  // The extra connection must find the cap already reached, so the test waits until the engine
  // counts all four.
  ASSERT_TRUE(waitFor([] { return engine::proxy::Engine::current()->connectionCount() == 4; },
                      std::chrono::seconds(20)));
  RawClient extra(engine.apiPort());
  extra.send("GET /api/check_local HTTP/1.1\r\nHost: x\r\n\r\n");
  const auto [received, closed] = extra.readUntilClosed();
  EXPECT_TRUE(closed);
  // Even a complete request gets no status line here: the connection is closed without an answer.
  EXPECT_EQ(received, "");
  held.pop_back();
  // Tried repeatedly because the engine notices the dropped connection in its own time, and until
  // then a new one may still be turned away.
  EXPECT_TRUE(waitFor([&] { return engine.get("/api/check_local").status == 200; },
                      std::chrono::seconds(20)));
}

// A request over a size limit is answered with its status, then closed.
TEST(ControlApi, OversizedRequestsAreAnsweredThenClosed) {
  EngineHarness engine;
  // One mebibyte, used once in the request line and once in a header field, so that the two limits
  // are told apart by their status.
  const std::string big(1 << 20, 'a');
  struct Case {
    const char* name;
    std::string request;
    std::string statusLine;
  };
  // The body row sends a declared length and no body at all, so the 413 has to come from the
  // header alone, without waiting for the bytes.
  const Case cases[] = {
      {"a request line over the limit",
       "GET /api/check_local?q=" + big + " HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 414 "},
      {"header fields over the limit",
       "GET /api/check_local HTTP/1.1\r\nHost: x\r\nX-Big: " + big + "\r\n\r\n", "HTTP/1.1 431 "},
      {"a body over the limit",
       "POST /api/batch_set_port_session HTTP/1.1\r\nHost: x\r\nContent-Type: "
       "application/x-www-form-urlencoded\r\nContent-Length: 100000000\r\n\r\n",
       "HTTP/1.1 413 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient connection(engine.apiPort());
    connection.send(c.request);
    const auto [received, closed] = connection.readUntilClosed();
    EXPECT_TRUE(closed);
    // Shows just the start of the answer on failure, enough for the status line.
    EXPECT_EQ(received.rfind(c.statusLine, 0), 0u) << received.substr(0, 100);
  }
  // Refusing oversized requests must leave the API serving ordinary ones.
  EXPECT_EQ(engine.get("/api/check_local").status, 200);
}

}  // namespace
}  // namespace kiv::test
