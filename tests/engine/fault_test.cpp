// Faults of the gateway, the provider and clients: after each the engine
// still serves, the affected connection is closed, and no descriptor is left
// behind.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include "Proxy/engine_limits.h"
#include "lib/utils/runtime.h"
#include "socks/client.h"
#include "support/engine_harness.h"
#include "support/ports.h"
#include "support/process.h"
#include "support/test_servers.h"

namespace kiv::test {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using standin::GatewayFault;

class Faults : public ::testing::Test {
 protected:
  Faults() {
    engine::socks::setDefaultGatewayDeadline(std::chrono::milliseconds(500));
    port = freeTcpPort();
    EXPECT_EQ(engine_.bindLine(port, "SN-FAULT")["code"], 0);
    target = std::make_unique<TestOrigin>("127.0.0.1", std::string(100000, 'b'));
    settle();
    baseline_ = openDescriptorCount();
    budgetBaseline_ = engine::Runtime::instance().descriptors().inUse();
    if (std::getenv("KIV_DEBUG_FDS"))
      std::system(("ls -l /proc/" + std::to_string(::getpid()) + "/fd").c_str());
  }
  ~Faults() override { engine::socks::setDefaultGatewayDeadline(std::chrono::seconds(30)); }

  // Waits until the descriptor count stops changing.
  static void settle() {
    int last = -1;
    for (int i = 0; i < 50; ++i) {
      const int now = openDescriptorCount();
      if (now == last) return;
      last = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
  }

  // The engine answers and every descriptor of the scenario is gone again.
  void expectRecovered(const char* scenario) {
    EXPECT_EQ(engine_.get("/api/check_local").status, 200) << scenario;
    EXPECT_TRUE(
        waitFor([&] { return openDescriptorCount() <= baseline_; }, std::chrono::seconds(10)))
        << scenario << ": " << openDescriptorCount() << " descriptors open, " << baseline_
        << " before";
    // And the engine's count of them agrees: nothing it took is kept, and
    // nothing is given back twice.
    const auto& budget = engine::Runtime::instance().descriptors();
    EXPECT_TRUE(
        waitFor([&] { return budget.inUse() == budgetBaseline_; }, std::chrono::seconds(10)))
        << scenario << ": " << budget.inUse() << " descriptors counted, " << budgetBaseline_
        << " before";
    if (std::getenv("KIV_DEBUG_FDS")) {
      runProcess({"sh", "-c", "ss -tanpe | grep pid=" + std::to_string(::getpid()) + " >&2"},
                 std::chrono::seconds(5));
      std::system(("ss -tanp | grep pid=" + std::to_string(::getpid()) + ",").c_str());
      std::system(("ls -l /proc/" + std::to_string(::getpid()) + "/fd").c_str());
    }
  }

  void setFault(GatewayFault fault, std::uint64_t bytes = 0) {
    engine_.standin().controls().setGatewayFault({fault, bytes});
  }

  std::string targetUrl() { return "http://127.0.0.1:" + std::to_string(target->port()) + "/"; }

  EngineHarness engine_;
  int port = 0;
  std::unique_ptr<TestOrigin> target;
  int baseline_ = 0;
  std::int64_t budgetBaseline_ = 0;
};

TEST_F(Faults, GatewayFailuresCloseTheClientAndLeakNothing) {
  const std::string proxy = "127.0.0.1:" + std::to_string(port);
  struct Case {
    const char* name;
    GatewayFault fault;
  };
  const Case cases[] = {
      {"refuses", GatewayFault::RefuseRequests},
      {"resets mid-handshake", GatewayFault::ResetDuringHandshake},
      {"stalls after the greeting", GatewayFault::StallAfterGreeting},
      {"greets in version 5", GatewayFault::GreetWithVersion5},
      {"rejects the account", GatewayFault::RejectAuthentication},
  };
  for (const auto& c : cases) {
    setFault(c.fault);
    EXPECT_FALSE(curl({"--socks5-hostname", proxy, targetUrl()}, 5).has_value()) << c.name;
    engine_.standin().controls().clearGatewayFaults();
    expectRecovered(c.name);
  }
}

TEST_F(Faults, GatewayClosingMidRelayEndsTheClientsConnection) {
  setFault(GatewayFault::CloseRelayAfterBytes, 5000);
  {
    asio::io_context io;
    tcp::socket client(io);
    client.connect({asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(port)});
    asio::write(client, asio::buffer(bytes({5, 1, 0})));
    EXPECT_EQ(readExactly(client, 2), bytes({5, 0}));
    asio::write(client, asio::buffer(bytes({5, 1, 0, 1, 127, 0, 0, 1, target->port() >> 8,
                                            target->port() & 0xff})));
    EXPECT_EQ(readExactly(client, 10).size(), 10u);
    asio::write(client, asio::buffer(std::string("GET / HTTP/1.1\r\nHost: x\r\n\r\n")));
    const std::string got = readAll(client);
    EXPECT_EQ(got.size(), 5000u) << "the bytes before the close arrive, then the end";
  }
  engine_.standin().controls().clearGatewayFaults();
  expectRecovered("closes mid-relay");
}

TEST_F(Faults, ClientsThatLeaveAtEveryStep) {
  const std::string request =
      bytes({5, 1, 0, 1, 127, 0, 0, 1, target->port() >> 8, target->port() & 0xff});
  struct Case {
    const char* name;
    std::vector<std::string> sends;  // each followed by a short pause
    std::size_t readFirst;           // bytes to read after the first send
  };
  const Case cases[] = {
      {"connects and leaves", {}, 0},
      {"half a greeting", {bytes({5, 2})}, 0},
      {"greeting, then leaves before the reply is read", {bytes({5, 1, 0})}, 0},
      {"greeting and reply, no request", {bytes({5, 1, 0})}, 2},
      {"half a request", {bytes({5, 1, 0}), request.substr(0, 5)}, 2},
      {"whole request, leaves before the reply", {bytes({5, 1, 0}), request}, 2},
      {"half an HTTP head", {"GET http://127.0.0.1/ HT"}, 0},
      {"CONNECT head, leaves at once",
       {"CONNECT 127.0.0.1:" + std::to_string(target->port()) + " HTTP/1.1\r\n\r\n"},
       0},
      {"plain request, leaves at once",
       {"GET http://127.0.0.1:" + std::to_string(target->port()) + "/ HTTP/1.1\r\n\r\n"},
       0},
      {"garbage", {"\x16\x03\x01\x00\x05hello"}, 0},
  };
  for (const auto& c : cases) {
    {
      asio::io_context io;
      tcp::socket client(io);
      client.connect({asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(port)});
      for (std::size_t i = 0; i < c.sends.size(); ++i) {
        asio::write(client, asio::buffer(c.sends[i]));
        if (i == 0 && c.readFirst > 0) readExactly(client, c.readFirst);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      client.set_option(asio::socket_base::linger(true, 0));  // leave with a reset
    }
    expectRecovered(c.name);
  }
}

// A client whose handshake is not whole within the limit is closed; the
// limit ends with the handshake, so a relayed connection is never cut by it.
TEST_F(Faults, StalledHandshakesAreClosedAtTheLimitAndTunnelsCarryNone) {
  engine::proxy::EngineLimits limits;
  limits.proxyHandshake = std::chrono::milliseconds(300);
  engine_.setLimits(limits);
  const auto proxyPort = static_cast<std::uint16_t>(port);
  // Opened first: every stalled client below is closed after this tunnel's
  // own handshake limit has passed.
  RawClient tunnel(proxyPort);
  tunnel.send(bytes({5, 1, 0}));
  ASSERT_EQ(tunnel.read(2), bytes({5, 0}));
  tunnel.send(bytes({5, 1, 0, 1, 127, 0, 0, 1, target->port() >> 8, target->port() & 0xff}));
  ASSERT_EQ(tunnel.read(10).size(), 10u);

  struct Case {
    const char* name;
    std::string greeting;  // answered with 05 00 before `rest` is sent
    std::string rest;
  };
  const Case cases[] = {
      {"sends nothing", "", ""},
      {"one byte of a SOCKS5 greeting", "", bytes({5})},
      {"a greeting and one byte of the request", bytes({5, 1, 0}), bytes({5})},
      {"half an absolute-URI head", "", "GET http://127.0.0.1/ HTTP/1.1\r\nHost: x\r\n"},
      {"half a CONNECT head", "", "CONNECT 127.0.0.1:80 HTTP/1.1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient client(proxyPort);
    if (!c.greeting.empty()) {
      client.send(c.greeting);
      EXPECT_EQ(client.read(2), bytes({5, 0}));
    }
    client.send(c.rest);
    EXPECT_TRUE(client.readUntilClosed().second);
  }
  tunnel.send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(tunnel.read(15), "HTTP/1.1 200 OK");
}

// Handshakes under way are capped across the ports: at the cap the client
// that has waited longest is closed to admit the next, and the others go on
// to be served. The handshake limit is long here, so that only the cap
// closes anything.
TEST_F(Faults, AtTheHandshakeCapTheLongestWaitingClientIsClosed) {
  engine::proxy::EngineLimits limits;
  limits.proxyHandshake = std::chrono::hours(1);
  limits.proxyHandshakes = 2;
  engine_.setLimits(limits);
  const auto proxyPort = static_cast<std::uint16_t>(port);
  // A client whose greeting was answered is in its handshake.
  const auto greeted = [&] {
    auto client = std::make_unique<RawClient>(proxyPort);
    client->send(bytes({5, 1, 0}));
    EXPECT_EQ(client->read(2), bytes({5, 0}));
    return client;
  };
  auto first = greeted();
  auto second = greeted();
  auto third = greeted();
  EXPECT_EQ(first->readUntilClosed(), std::make_pair(std::string(), true));
  auto fourth = greeted();
  EXPECT_EQ(second->readUntilClosed(), std::make_pair(std::string(), true));
  for (RawClient* admitted : {third.get(), fourth.get()}) {
    admitted->send(bytes({5, 1, 0, 1, 127, 0, 0, 1, target->port() >> 8, target->port() & 0xff}));
    EXPECT_EQ(admitted->read(10), bytes({5, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
    admitted->send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(admitted->read(15), "HTTP/1.1 200 OK");
  }
}

TEST_F(Faults, ProviderFailuresAnswerWithoutBinding) {
  using standin::LineListFault;
  engine_.standin().controls().setLineListSettings({std::nullopt, 500, LineListFault::NotJson, 0});
  const int first = freeTcpPortRange(2);
  EXPECT_NE(engine_.get("/api/batch_get_ip?num=1&port=" + std::to_string(first)).body.find(":"),
            std::string::npos);
  // Slower than the 5 s limit of the line request: the error text stands in for the answer.
  engine_.standin().controls().setLineListSettings({std::nullopt, 500, LineListFault::None, 6000});
  const std::string slow =
      engine_.get("/api/batch_get_ip?num=1&port=" + std::to_string(first)).body;
  EXPECT_NE(slow.find("Client.Timeout"), std::string::npos) << slow;
  engine_.standin().controls().setLineListSettings({});
  EXPECT_EQ(engine_.post("/api/get_proxy_port").body.find(std::to_string(first)),
            std::string::npos);
  expectRecovered("provider failures");
}

// A provider answer that is not JSON is passed on once, and the parser's
// message after it does not repeat it.
TEST_F(Faults, BrokenProviderAnswerIsPassedOnOnce) {
  const std::string broken = "{\"code\":0,\"data\":\"" + std::string(1 << 20, 'x');
  {
    ScriptedServer provider([&](tcp::socket& socket) {
      std::string request;
      char buffer[4096];
      boost::system::error_code ec;
      // The form ends with the multipart closing boundary.
      while (request.find("--\r\n", request.find("\r\n\r\n")) == std::string::npos && !ec) {
        request.append(buffer, socket.read_some(asio::buffer(buffer), ec));
      }
      asio::write(
          socket,
          asio::buffer("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(broken.size()) +
                       "\r\nConnection: close\r\n\r\n" + broken),
          ec);
    });
    const std::string saved = std::getenv("KIV_LINE_API_URL");
    ::setenv("KIV_LINE_API_URL", ("http://127.0.0.1:" + std::to_string(provider.port())).c_str(),
             1);
    const std::string answer =
        engine_.get("/api/batch_get_ip?num=1&port=" + std::to_string(freeTcpPortRange(1))).body;
    ::setenv("KIV_LINE_API_URL", saved.c_str(), 1);
    EXPECT_EQ(answer.rfind(broken + ":", 0), 0u) << answer.substr(0, 100);
    EXPECT_LT(answer.size(), broken.size() + 1000) << answer.substr(broken.size());
  }
  expectRecovered("broken provider answer");
}

TEST_F(Faults, ProviderThatClosesEarly) {
  {
    ScriptedServer closesEarly([](tcp::socket& socket) {
      readExactly(socket, 10);
      socket.set_option(asio::socket_base::linger(true, 0));
      socket.close();
    });
    const std::string saved = std::getenv("KIV_LINE_API_URL");
    ::setenv("KIV_LINE_API_URL", ("http://127.0.0.1:" + std::to_string(closesEarly.port())).c_str(),
             1);
    const std::string answer =
        engine_.get("/api/batch_get_ip?num=1&port=" + std::to_string(freeTcpPortRange(1))).body;
    ::setenv("KIV_LINE_API_URL", saved.c_str(), 1);
    EXPECT_NE(answer.find("Post \""), std::string::npos) << answer;
  }
  expectRecovered("provider closes early");
}

}  // namespace
}  // namespace kiv::test
