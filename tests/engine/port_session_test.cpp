// Binding lines and static IPs to ports, and using those ports as SOCKS5 and
// HTTP proxies with real clients, through the stand-in gateway.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include <mutex>

#include "support/engine_harness.h"
#include "support/ports.h"
#include "support/process.h"
#include "support/test_servers.h"

namespace kiv::test {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using nlohmann::json;

// Drives an engine through its local HTTP API and then uses the bound ports as a client would,
// checking both what the client reads and what arrives behind the gateway. Most tests bind a line
// first, because a port serves only after its binding, then send through it with curl or with raw
// bytes. The fixture gives each test its own engine, origin and port, so no session carries over.
// Raw refusals over HTTP and SOCKS5 share the text below, followed by the reason.
const std::string kRefusalPrefix =
    "HTTP/1.1 401 Unauthorized\nContent-Type: text/plain; charset=utf-8\nWWW-Authenticate: Basic "
    "realm=\"proxy\"\n\nerrorMsg: ";

// True when nothing listens on the port of 127.0.0.1.
bool refusesConnections(int port) {
  asio::io_context io;
  tcp::socket socket(io);
  boost::system::error_code ec;
  socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(port)}, ec);
  // Any connect error counts, not just a refusal, so the result says that no connection could be
  // made and not why.
  return static_cast<bool>(ec);
}

// A free port whose double is a free port too.
int portWithFreeDouble() {
  for (;;) {
    const int port = freeTcpPort();
    asio::io_context io;
    tcp::acceptor probe(io);
    boost::system::error_code ec;
    probe.open(tcp::v4(), ec);
    // Lets the probe bind a port that merely has old connections winding down. Each call
    // overwrites the error code, so the bind has the last word, and it fails as well if the open
    // did.
    probe.set_option(asio::socket_base::reuse_address(true), ec);
    probe.bind({asio::ip::address_v4::any(), static_cast<std::uint16_t>(2 * port)}, ec);
    // The probe closes on return, leaving the double free for the caller. Nothing reserves either
    // port afterwards, so the caller should bind them soon.
    if (!ec) return port;
  }
}

class PortSessions : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so the sessions, the login log and the
  // origin's recorded heads start empty.
  EngineHarness engine;
  TestOrigin origin;
  int port = freeTcpPort();
  std::string originUrl(const std::string& path = "/x") {
    return "http://127.0.0.1:" + std::to_string(origin.port()) + path;
  }
};

TEST_F(PortSessions, BindingAnswersEncipheredWithTheGatewayAndBalance) {
  const auto answer =
      engine.post("/api/set_port_session", EngineHarness::bindingForm(port, "SN-1"));
  // The reply is deciphered by hand, not through bindLine, so that the exact text and the order of
  // its keys can be compared.
  const std::string plain = decipher(answer.body);
  EXPECT_EQ(plain, R"({"code":0,"data":{"bind_port":)" + std::to_string(port) +
                       R"(,"forward_ip":")" + engine.gatewayHost() +
                       R"(:7777","user_rem_ip_num":99},"msg":"OK"})");
  // The counter is only read: a second binding answers the same balance.
  EXPECT_EQ(engine.bindLine(freeTcpPort(), "SN-2")["data"]["user_rem_ip_num"], 99);
}

TEST_F(PortSessions, GatewayReceivesTheJoinedUserName) {
  // The area is split at its hyphens into country, city and state. In the user name the state ends
  // up behind the time, apart from the other two.
  auto form = EngineHarness::bindingForm(port, "S1", "gw2", "US-dallas-TX");
  // The names are bound by reference, so assigning to value changes the form that is sent.
  for (auto& [name, value] : form) {
    if (name == "client_ip") value = "1.2.3.4";
    if (name == "session_id") value = "ab12";
  }
  // Logins made before this point would be counted too and break the exact count of one below.
  engine.standin().controls().clearUpstreamLogins();
  ASSERT_EQ(json::parse(decipher(engine.post("/api/set_port_session", form).body))["code"], 0);
  const auto names = engine.standin().controls().upstreamUserNames();
  ASSERT_EQ(names.size(), 1u) << "one charge dial per binding";
  EXPECT_EQ(names[0], "alice-US-dallas-S1-gw2-ab12-3600-TX-1.2.3.4-0-0-0-0--0-AUTH");
}

TEST_F(PortSessions, RealClientsReachTheTargetThroughTheBoundPort) {
  ASSERT_EQ(engine.bindLine(port, "SN-CURL")["code"], 0);
  const std::string proxy = "127.0.0.1:" + std::to_string(port);
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
  };
  // The -p option makes curl open a CONNECT tunnel even for a plain http URL; without it the same
  // proxy option sends the absolute URI. The two SOCKS options differ in who resolves a host name.
  const Case cases[] = {
      {"socks5 with remote names", {"--socks5-hostname", proxy, originUrl("/a")}},
      {"socks5 with local names", {"--socks5", proxy, originUrl("/a")}},
      {"http proxy, absolute URI", {"-x", "http://" + proxy, originUrl("/a")}},
      {"http proxy, CONNECT tunnel", {"-p", "-x", "http://" + proxy, originUrl("/a")}},
  };
  for (const auto& c : cases) {
    const auto body = curl(c.arguments);
    ASSERT_TRUE(body.has_value()) << c.name;
    EXPECT_EQ(*body, "origin GET /a") << c.name;
  }
  // The absolute URI reached the origin in origin form.
  for (const auto& head : origin.heads())
    EXPECT_EQ(head.rfind("GET /a HTTP/1.1\r\n", 0), 0u) << head;
  const auto names = engine.standin().controls().upstreamUserNames();
  EXPECT_EQ(
      std::count_if(names.begin(), names.end(),
                    [](const std::string& n) { return n.find("-SN-CURL-") != std::string::npos; }),
      5)
      << "one charge and four client connections, each with the session's user name";
}

TEST_F(PortSessions, ValidationRefusesPlainly) {
  struct Case {
    const char* name;
    std::string field;
    std::string value;
    std::string message;
  };
  // Each row damages one field of an otherwise valid form, and the message tells which check
  // caught it. The area shows the order: "US" has no hyphen and fails the first check, "US-Texas"
  // has two parts and fails the count, and "US-Austin-" has three parts but fails later because
  // the last is empty.
  const Case cases[] = {
      {"empty sn", "sn", "", "PARAMETER_ERROR"},
      {"empty server", "server", "", "PARAMETER_ERROR"},
      {"empty user session", "user_session", "", "PARAMETER_ERROR"},
      {"port 0", "port", "0", "PARAMETER_ERROR"},
      {"port beyond 65535", "port", "70000", "PARAMETER_ERROR"},
      {"port not a number", "port", "x", "PARAMETER_ERROR"},
      {"area without hyphen", "area", "US", "PARAMETER_ERROR"},
      {"empty session id", "session_id", "", "PARAMETER_ERROR"},
      {"two area parts", "area", "US-Texas", "ILLEGAL_PARAMETER2"},
      {"serial not enciphered", "sn", "plain-serial", "ILLEGAL_PARAMETER3"},
      {"server not enciphered", "server", "plain-server", "ILLEGAL_PARAMETER4"},
      {"empty state", "area", "US-Austin-", "ILLEGAL_PARAMETER5"},
  };
  for (const auto& c : cases) {
    auto form = EngineHarness::bindingForm(port, "SN-V");
    for (auto& [name, value] : form) {
      if (name == c.field) value = c.value;
    }
    // Refusals are compared without deciphering, unlike the answer to a successful binding.
    EXPECT_EQ(engine.post("/api/set_port_session", form).body,
              R"({"code":-1,"data":{},"msg":")" + c.message + R"("})")
        << c.name;
  }
  // An undecipherable serial with an empty session id fails the first check.
  auto form = EngineHarness::bindingForm(port, "SN-V");
  for (auto& [name, value] : form) {
    if (name == "sn") value = "plain";
    if (name == "session_id") value = "";
  }
  // The serial alone would give ILLEGAL_PARAMETER3, so this message shows that empty fields are
  // looked for before anything is deciphered.
  EXPECT_EQ(json::parse(engine.post("/api/set_port_session", form).body)["msg"], "PARAMETER_ERROR");
  // No refused form may leave a session behind, and an empty session list is written as null, not
  // as an empty array.
  EXPECT_EQ(engine.post("/api/get_proxy_port").body, R"({"code":0,"data":null,"msg":"OK"})");
}

TEST_F(PortSessions, ExtraAreaPartsAreIgnored) {
  auto form = EngineHarness::bindingForm(port, "SN-AREA", "gw-1", "US-Austin-TX-extra");
  ASSERT_EQ(json::parse(decipher(engine.post("/api/set_port_session", form).body))["code"], 0);
  // The fixture's engine has just this one binding, so the first entry is the session in question.
  const auto session = json::parse(engine.post("/api/get_proxy_port").body)["data"][0];
  EXPECT_EQ(session["country"], "US");
  EXPECT_EQ(session["city"], "Austin");
  EXPECT_EQ(session["state"], "TX");
  EXPECT_EQ(session["sn"], "SN-AREA") << "sessions hold the deciphered serial";
}

TEST_F(PortSessions, RefusalsArriveAsRawBytes) {
  ASSERT_EQ(engine.bindLine(port, "SN-RAW")["code"], 0);
  struct Case {
    const char* name;
    std::string greeting;
    std::string request;
    std::string answer;
  };
  // A row with an empty request is answered straight after its greeting; the others first get the
  // method reply 5, 0. In the ten-byte SOCKS5 reply the second byte is the code: 9 for BIND, 7 for
  // UDP ASSOCIATE and unknown commands, 1 for an unusable target. BIND and ASSOCIATE get the text
  // refusal behind that reply, while an unusable target or an unknown command gets the reply
  // alone.
  const Case cases[] = {
      {"tls hello", "\x16\x03\x01\x02\x00\x01", "", kRefusalPrefix + "Unsupported protocol"},
      {"socks4", bytes({4, 1, 0, 80, 127, 0, 0, 1, 0}), "",
       kRefusalPrefix + "Unsupported protocol"},
      {"greeting and request in one segment", bytes({5, 1, 0, 5, 1, 0, 1, 127, 0, 0, 1, 0, 80}), "",
       kRefusalPrefix + "Unsupported protocol"},
      {"bind", bytes({5, 1, 2}), bytes({5, 2, 0, 1, 127, 0, 0, 1, 0, 80}),
       bytes({5, 0}) + bytes({5, 9, 0, 1, 0, 0, 0, 0, 0, 0}) + kRefusalPrefix + "CMD_BIND_ERROR"},
      {"udp associate", bytes({5, 1, 0}), bytes({5, 3, 0, 1, 127, 0, 0, 1, 0, 80}),
       bytes({5, 0}) + bytes({5, 7, 0, 1, 0, 0, 0, 0, 0, 0}) + kRefusalPrefix +
           "CMD_ASSOCIATE_ERROR"},
      {"connect to port 0", bytes({5, 1, 0}), bytes({5, 1, 0, 1, 127, 0, 0, 1, 0, 0}),
       bytes({5, 0}) + bytes({5, 1, 0, 1, 0, 0, 0, 0, 0, 0})},
      {"connect to an empty name", bytes({5, 1, 0}), bytes({5, 1, 0, 3, 0, 0, 80}),
       bytes({5, 0}) + bytes({5, 1, 0, 1, 0, 0, 0, 0, 0, 0})},
      {"http connect to port 0", "CONNECT 127.0.0.1:0 HTTP/1.1\r\n\r\n", "",
       kRefusalPrefix + "invalid target: port number out of range 0"},
      {"http connect to port 65536", "CONNECT 127.0.0.1:65536 HTTP/1.1\r\n\r\n", "",
       kRefusalPrefix + "invalid target: port number out of range 65536"},
      {"http connect to a name of 300 bytes",
       "CONNECT " + std::string(300, 'a') + ":443 HTTP/1.1\r\n\r\n", "",
       kRefusalPrefix + "invalid target: host name longer than 255 bytes"},
      {"plain request to a name of 300 bytes",
       "GET http://" + std::string(300, 'a') + "/ HTTP/1.1\r\nHost: x\r\n\r\n", "",
       kRefusalPrefix + "invalid target: host name longer than 255 bytes"},
      {"plain request without a host", "GET /x HTTP/1.1\r\n\r\n", "",
       kRefusalPrefix + "invalid target: empty host"},
      {"unknown command", bytes({5, 1, 0}), bytes({5, 9, 0, 1, 127, 0, 0, 1, 0, 80}),
       bytes({5, 0}) + bytes({5, 7, 0, 1, 0, 0, 0, 0, 0, 0})},
      {"request of version 4", bytes({5, 1, 0}), bytes({4, 1, 0, 1, 127, 0, 0, 1, 0, 80}),
       bytes({5, 0}) + kRefusalPrefix + "sosck version supported"},
  };
  for (const auto& c : cases) {
    // Every row needs its own connection, since the engine closes it after the refusal and
    // readToEnd relies on that close.
    RawClient client(static_cast<std::uint16_t>(port));
    client.send(c.greeting);
    if (!c.request.empty()) {
      // Waiting for the method reply keeps the greeting and the request apart. Sent together they
      // would be refused as an unsupported protocol, as one of the rows shows.
      EXPECT_EQ(client.read(2), bytes({5, 0})) << c.name;
      client.send(c.request);
      // The two bytes already read are put back in front, so a row can state the whole stream the
      // client sees.
      EXPECT_EQ(bytes({5, 0}) + client.readToEnd(), c.answer) << c.name;
    } else {
      EXPECT_EQ(client.readToEnd(), c.answer) << c.name;
    }
  }
}

TEST_F(PortSessions, OnlyMethodTwoOfferedStillGetsNoAuthentication) {
  ASSERT_EQ(engine.bindLine(port, "SN-M2")["code"], 0);
  RawClient client(static_cast<std::uint16_t>(port));
  // The greeting offers one method, number 2, which is user name and password. The engine still
  // picks method 0 and expects no login.
  client.send(bytes({5, 1, 2}));
  EXPECT_EQ(client.read(2), bytes({5, 0}));
}

TEST_F(PortSessions, SplitRequestAndPipelinedBytesAreRelayed) {
  ASSERT_EQ(engine.bindLine(port, "SN-PIPE")["code"], 0);
  RawClient client(static_cast<std::uint16_t>(port));
  client.send(bytes({5, 1, 0}));
  EXPECT_EQ(client.read(2), bytes({5, 0}));
  // The port goes out as high byte, then low byte: 8080 would be 31 and 144, since 31 * 256 + 144
  // = 8080.
  const std::string request =
      bytes({5, 1, 0, 1, 127, 0, 0, 1}) + bytes({origin.port() >> 8, origin.port() & 0xff});
  // Sends version, command and the reserved byte alone, so the engine has to wait for the address
  // before it can act.
  client.send(request.substr(0, 3));
  // Without the pause the two sends could arrive as one piece, and the split would not be tested.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The rest of the request and the HTTP request right behind it, in one segment.
  client.send(request.substr(3) + "GET /piped HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const std::string answer = client.readToEnd();
  // A success reply has code 0 and an all-zero address and port, ten bytes in all; what follows
  // comes from the origin.
  EXPECT_EQ(answer.substr(0, 10), bytes({5, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_NE(answer.find("origin GET /piped"), std::string::npos) << answer;
}

TEST_F(PortSessions, ConnectTunnelForwardsBytesSentRightAfterTheHead) {
  ASSERT_EQ(engine.bindLine(port, "SN-TUNNEL")["code"], 0);
  RawClient client(static_cast<std::uint16_t>(port));
  // Head and inner request leave in one send, so the engine can read tunnel bytes along with the
  // head. It must pass them on once the tunnel stands, or the origin would wait for a request that
  // was already consumed.
  client.send(
      "CONNECT 127.0.0.1:" + std::to_string(origin.port()) +
      " HTTP/1.1\r\nHost: x\r\n\r\nGET /early HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const std::string answer = client.readToEnd();
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 Connection established\r\n\r\n", 0), 0u);
  EXPECT_NE(answer.find("origin GET /early"), std::string::npos) << answer;
}

// Heads whose lines end in a bare line feed are answered at once, and what
// follows the head is not taken as part of it.
TEST_F(PortSessions, BareLineFeedsEndHeadLines) {
  std::mutex lock;
  std::vector<std::string> requestLines;
  // Stands in for the web server and notes the first line of each request before answering it.
  ScriptedServer target([&](tcp::socket& socket) {
    std::string received;
    char buffer[1024];
    boost::system::error_code ec;
    // The end of a head with carriage returns does not contain two line feeds in a row. If the
    // engine rewrote the line ends, this loop would run on until the connection failed or closed.
    while (received.find("\n\n") == std::string::npos && !ec) {
      // The read is an argument, so it has filled the buffer before append copies from it. On an
      // error it returns 0 and nothing is added.
      received.append(buffer, socket.read_some(asio::buffer(buffer), ec));
    }
    {
      std::lock_guard guard(lock);
      // Cut at the line feed only, so a carriage return added on the way would stay in the text
      // and fail the comparison.
      requestLines.push_back(received.substr(0, received.find('\n')));
    }
    asio::write(socket, asio::buffer(std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")),
                ec);
    // Ending the sending side marks the end of the answer, which the client's readToEnd needs in
    // order to return.
    socket.shutdown(tcp::socket::shutdown_send, ec);
  });
  const std::string hostPort = "127.0.0.1:" + std::to_string(target.port());
  struct Case {
    const char* name;
    std::string sent;
    std::string answerStart;
    std::string requestLine;  // as the target receives it
  };
  // In the CONNECT row the answer begins with the engine's own head and goes straight on with the
  // target's, and the request line is that of the tunnelled request, because the CONNECT itself
  // does not reach the target.
  const std::vector<Case> cases = {
      {"CONNECT, then a request right behind the head",
       "CONNECT " + hostPort + " HTTP/1.1\nHost: x\n\nGET /after HTTP/1.1\nHost: x\n\n",
       "HTTP/1.1 200 Connection established\r\n\r\nHTTP/1.1 200 OK", "GET /after HTTP/1.1"},
      {"absolute URI", "GET http://" + hostPort + "/absolute HTTP/1.1\nHost: x\n\n",
       "HTTP/1.1 200 OK", "GET /absolute HTTP/1.1"},
      {"path with the target in the Host header",
       "GET /relative HTTP/1.1\nHost: " + hostPort + "\n\n", "HTTP/1.1 200 OK",
       "GET /relative HTTP/1.1"},
  };
  ASSERT_EQ(engine.bindLine(port, "SN-LF")["code"], 0);
  for (const auto& c : cases) {
    RawClient client(static_cast<std::uint16_t>(port));
    client.send(c.sent);
    const std::string answer = client.readToEnd();
    EXPECT_EQ(answer.rfind(c.answerStart, 0), 0u) << c.name << ": " << answer;
    // The target stores its line before it answers, so once the answer has been read the last
    // entry belongs to this row.
    std::lock_guard guard(lock);
    ASSERT_FALSE(requestLines.empty()) << c.name;
    EXPECT_EQ(requestLines.back(), c.requestLine) << c.name;
  }
}

TEST_F(PortSessions, FreeingOneAListAndAll) {
  const int a = freeTcpPort(), b = freeTcpPort(), c = freeTcpPort();
  ASSERT_EQ(engine.bindLine(a, "SN-A")["code"], 0);
  ASSERT_EQ(engine.bindLine(b, "SN-B")["code"], 0);
  ASSERT_EQ(engine.bindLine(c, "SN-C")["code"], 0);
  EXPECT_EQ(engine.post("/api/del_port_session", {{"port", std::to_string(a)}}).body,
            R"({"code":0,"data":{},"msg":"OK"})");
  EXPECT_TRUE(refusesConnections(a));
  EXPECT_EQ(engine.post("/api/del_port_session", {{"port", "x"}}).body,
            R"({"code":-1,"data":{},"msg":"__PARAMETER_ERROR"})");
  EXPECT_EQ(engine.post("/api/del_port_session", {{"port", std::to_string(a)}}).body,
            R"({"code":0,"data":{},"msg":"OK"})")
      << "a port that is not bound";

  // The entry "x" in the middle must neither stop the ports after it from being freed nor change
  // the answer, which repeats the list as it was sent.
  const std::string list = std::to_string(b) + ",x," + std::to_string(c);
  EXPECT_EQ(engine.post("/api/free_port", {{"port", list}}).body,
            R"({"code":0,"data":")" + list + R"(","msg":"OK"})");
  EXPECT_TRUE(refusesConnections(b));
  EXPECT_TRUE(refusesConnections(c));
  EXPECT_EQ(engine.post("/api/free_port").body,
            R"({"code":-1,"data":{},"msg":"__PARAMETER_ERROR"})");
  // Port b is free already, so this shows only that a query string does not count as the list.
  EXPECT_EQ(engine.get("/api/free_port?port=" + std::to_string(b)).body,
            R"({"code":-1,"data":{},"msg":"__PARAMETER_ERROR"})")
      << "the port list is read from the body only";
  const std::string bodyOnGet = "port=" + std::to_string(a);
  ASSERT_EQ(engine.bindLine(a, "SN-GET")["code"], 0);
  EXPECT_EQ(httpRequest("GET", engine.apiPort(), "/api/free_port", bodyOnGet,
                        "application/x-www-form-urlencoded")
                .body,
            R"({"code":0,"data":")" + std::to_string(a) + R"(","msg":"OK"})")
      << "a GET reads its form from the body too";
  EXPECT_TRUE(refusesConnections(a));

  ASSERT_EQ(engine.bindLine(a, "SN-A")["code"], 0);
  ASSERT_EQ(engine.bindLine(b, "SN-A")["code"], 0);  // a is displaced, its listener stays
  // Two ports have been used for one line here, and a single call must leave neither of them
  // reachable.
  EXPECT_EQ(engine.post("/api/freed_proxy_port").body,
            R"({"code":0,"data":"free all port success","msg":"OK"})");
  EXPECT_TRUE(refusesConnections(a)) << "the displaced port's listener is freed too";
  EXPECT_TRUE(refusesConnections(b));
  EXPECT_EQ(engine.post("/api/get_proxy_port").body, R"({"code":0,"data":null,"msg":"OK"})");
}

// A listener is known by its address and port: freeing a port closes its own
// listener, bound or displaced, and never another port's (port x 200 and
// port x 100 keys once made freeing 2P close P).
TEST_F(PortSessions, FreeingAPortLeavesEveryOtherPortServing) {
  // Tells what state the second port is in at the moment it is freed: bound to its own line,
  // displaced by the kept port's line, or without any binding.
  enum class Other { kBound, kDisplaced, kNeverBound };
  struct Case {
    const char* name;
    bool doubled;  // the other port is 2P, else P + 1
    Other other;
    const char* route;
  };
  const Case cases[] = {
      {"P and 2P, free_port", true, Other::kBound, "/api/free_port"},
      {"P and 2P, del_port_session", true, Other::kBound, "/api/del_port_session"},
      {"P and P + 1", false, Other::kBound, "/api/free_port"},
      {"P and an unbound 2P", true, Other::kNeverBound, "/api/free_port"},
      {"P and a displaced 2P", true, Other::kDisplaced, "/api/del_port_session"},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new line name per row keeps one row's binding from displacing another's.
    const std::string line = "SN-KEPT-" + std::to_string(++row);
    const int kept = c.doubled ? portWithFreeDouble() : freeTcpPortRange(2);
    // With 20000 as the kept port, the other is 40000 in a doubled row and 20001 otherwise.
    const int other = c.doubled ? 2 * kept : kept + 1;
    if (c.other != Other::kNeverBound) {
      // The same line bound to the kept port afterwards displaces the other port.
      const std::string otherLine = c.other == Other::kDisplaced ? line : line + "-OTHER";
      // Bound before the kept port, because the later binding of a shared line is the one that
      // displaces.
      ASSERT_EQ(engine.bindLine(other, otherLine)["code"], 0);
    }
    ASSERT_EQ(engine.bindLine(kept, line)["code"], 0);

    // Freeing a port that has no binding is answered with status 200 too, so this holds for each
    // row.
    EXPECT_EQ(engine.post(c.route, {{"port", std::to_string(other)}}).status, 200);
    // A request carried all the way to the origin shows more than an open port would: the kept
    // session still works.
    EXPECT_EQ(curl({"--socks5-hostname", "127.0.0.1:" + std::to_string(kept), originUrl()}),
              "origin GET /x");
    if (c.other != Other::kNeverBound) {
      EXPECT_TRUE(refusesConnections(other));
    }
    // Clears the table between rows, so the next row starts without sessions or listeners of this
    // one.
    engine.post("/api/freed_proxy_port");
  }
}

// An absolute-URI request goes upstream with "Connection: close" and its
// connection ends after the answer, so a later request on that connection
// never reaches a host it did not name.
TEST_F(PortSessions, EachPlainRequestReachesOnlyTheHostItNames) {
  ASSERT_EQ(engine.bindLine(port, "SN-PLAIN")["code"], 0);
  const std::string proxy = "127.0.0.1:" + std::to_string(port);
  const auto url = [](const TestOrigin& o, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(o.port()) + path;
  };
  // The client asks for keep-alive, so a "Connection: close" seen by the origin must have been put
  // there by the engine.
  const auto requestFor = [&](const TestOrigin& o, const std::string& path) {
    return "GET " + url(o, path) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(o.port()) +
           "\r\nConnection: keep-alive\r\n\r\n";
  };
  {
    SCOPED_TRACE("two requests sent together on one connection");
    TestOrigin first, second;
    RawClient client(static_cast<std::uint16_t>(port));
    client.send(requestFor(first, "/one") + requestFor(second, "/two"));
    // The client does not close the connection, so this returns only if the engine ends it despite
    // the keep-alive.
    const std::string answer = client.readToEnd();
    EXPECT_NE(answer.find("origin GET /one"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("/two"), std::string::npos) << answer;
    ASSERT_EQ(first.heads().size(), 1u);
    // The whole head is compared: the absolute URI is cut to its path, the Host header is kept and
    // the Connection header is replaced.
    EXPECT_EQ(first.heads()[0], "GET /one HTTP/1.1\r\nHost: 127.0.0.1:" +
                                    std::to_string(first.port()) + "\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(second.heads().empty());
  }
  {
    SCOPED_TRACE("a client that goes on to a second host");
    TestOrigin first, second;
    // One curl run fetches both URLs and prints the bodies one after the other with nothing
    // between them. As the first connection has ended, curl must open another for the second host.
    EXPECT_EQ(curl({"-x", "http://" + proxy, url(first, "/one"), url(second, "/two")}),
              "origin GET /oneorigin GET /two");
    EXPECT_EQ(first.heads().size(), 1u);
    EXPECT_EQ(second.heads().size(), 1u);
  }
}

// A request body goes upstream whole, as far as its framing reaches.
TEST_F(PortSessions, PlainRequestBodiesArriveWhole) {
  ASSERT_EQ(engine.bindLine(port, "SN-BODY")["code"], 0);
  std::mutex lock;
  std::string received;
  // Answers once the last chunk of a chunked body has arrived.
  ScriptedServer target([&](tcp::socket& socket) {
    std::string bytes;
    char buffer[4096];
    boost::system::error_code ec;
    // A chunk of size zero ends a chunked body. The payload is made only of the letter b, so this
    // pattern cannot turn up earlier inside the data.
    while (bytes.find("\r\n0\r\n\r\n") == std::string::npos && !ec) {
      bytes.append(buffer, socket.read_some(asio::buffer(buffer), ec));
    }
    {
      std::lock_guard guard(lock);
      received = bytes;
    }
    asio::write(socket, asio::buffer(std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")),
                ec);
    socket.shutdown(tcp::socket::shutdown_send, ec);
  });
  // More than ten times the target's 4096-byte buffer, so the body takes many reads and a relay
  // that forwards only what came with the head would fail.
  const std::string body(50000, 'b');
  // The empty "Expect:" removes that header from curl's request. Otherwise curl might hold the
  // body back for an interim answer, which this target does not send.
  EXPECT_EQ(curl({"-x", "http://127.0.0.1:" + std::to_string(port), "-H",
                  "Transfer-Encoding: chunked", "-H", "Expect:", "--data-binary", body,
                  "http://127.0.0.1:" + std::to_string(target.port()) + "/upload"}),
            "ok");
  std::lock_guard guard(lock);
  EXPECT_EQ(received.rfind("POST /upload HTTP/1.1\r\n", 0), 0u) << received.substr(0, 200);
  std::string unchunked;
  // Starts on the first size line, just behind the blank line that ends the head, and joins the
  // chunks again, since their sizes may change on the way.
  for (std::size_t at = received.find("\r\n\r\n") + 4;;) {
    const std::size_t sizeEnd = received.find("\r\n", at);
    // Sizes are hexadecimal: "10" means 16 bytes.
    const std::size_t size = std::stoul(received.substr(at, sizeEnd - at), nullptr, 16);
    if (size == 0) break;
    unchunked += received.substr(sizeEnd + 2, size);
    // Skips the line end after the size, the data and the line end after the data. For a size line
    // "10" at offset 100, sizeEnd is 102 and the next size line starts at 102 + 2 + 16 + 2 = 122.
    at = sizeEnd + 2 + size + 2;
  }
  EXPECT_EQ(unchunked, body);
}

TEST_F(PortSessions, AProgramStartedMeanwhileDoesNotKeepAFreedPortOpen) {
  ASSERT_EQ(engine.bindLine(port, "SN-CHILD")["code"], 0);
  // The desktop program launches other programs (the system's open tool);
  // they must not inherit the engine's sockets.
  // The kernel lets the starting program go on before it has closed the
  // descriptors marked close-on-exec; once it runs its own code, it has.
  ChildProcess child({"sh", "-c", "echo started; exec sleep 30"});
  // The port is freed only after the child runs its own code; earlier, a descriptor still waiting
  // to be closed could keep the listener alive and fail the test without cause.
  ASSERT_TRUE(waitFor([&] { return child.out() == "started\n"; }, std::chrono::seconds(15)));
  engine.post("/api/del_port_session", {{"port", std::to_string(port)}});
  asio::io_context io;
  tcp::socket socket(io);
  boost::system::error_code ec;
  socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(port)}, ec);
  // A copy of the listening socket held by the child would go on accepting after the engine closed
  // its own.
  EXPECT_TRUE(ec) << "the freed port still accepts connections";
  // Without this the sleeping child could last up to thirty seconds.
  child.kill();
}

TEST_F(PortSessions, ALineBoundToAnotherPortFreesItsOldPort) {
  const int a = freeTcpPort();
  ASSERT_EQ(engine.bindLine(a, "SN-D")["code"], 0);
  // The serial is the same and only the port differs, so this moves the line instead of adding a
  // second session.
  ASSERT_EQ(engine.bindLine(port, "SN-D")["code"], 0);
  const auto sessions = json::parse(engine.post("/api/get_proxy_port").body)["data"];
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0]["port"], port);
  // Nothing listens at the old port any more: nothing there can pass for the line.
  EXPECT_EQ(curl({"--socks5-hostname", "127.0.0.1:" + std::to_string(a), originUrl()}),
            std::nullopt);
  EXPECT_TRUE(refusesConnections(a)) << "nothing listens at the old port";
  // The move must not harm the new port: the line is still served there.
  EXPECT_EQ(curl({"--socks5-hostname", "127.0.0.1:" + std::to_string(port), originUrl()}),
            "origin GET /x");
}

TEST_F(PortSessions, RefusedChargeKeepsTheBinding) {
  engine.standin().controls().setGatewayFault({standin::GatewayFault::RejectAuthentication});
  const auto answer = engine.bindLine(port, "SN-REFUSED");
  // Lifted before the checks, as a failing ASSERT would leave the test early.
  engine.standin().controls().clearGatewayFaults();
  EXPECT_EQ(answer["code"], -1);
  EXPECT_EQ(answer["msg"], "authentication failed");
  // The code reports a failure, yet the data still names the port, because the binding was made
  // before the charge was tried and is not taken back.
  EXPECT_EQ(answer["data"]["bind_port"], port);
  EXPECT_EQ(json::parse(engine.post("/api/get_proxy_port").body)["data"].size(), 1u);
}

TEST_F(PortSessions, APortInUseIsNeverAnsweredAsBound) {
  asio::io_context io;
  // Holds the port on all addresses for the whole test, so the engine cannot open its listener
  // there.
  tcp::acceptor squatter(io, {asio::ip::address_v4::any(), static_cast<std::uint16_t>(port)});
  const auto answer = engine.bindLine(port, "SN-BUSY");
  EXPECT_EQ(answer["code"], -1);
  EXPECT_NE(answer["msg"].get<std::string>().find("listen"), std::string::npos);
  // Unlike a refused charge, a failed listener leaves no session in the list.
  EXPECT_EQ(engine.post("/api/get_proxy_port").body, R"({"code":0,"data":null,"msg":"OK"})");
}

TEST(StaticIps, StaticPortDialsTheStaticHostWithTheAccount) {
  const std::string staticIp = uniqueLoopbackAddress();
  standin::StandinOptions options;
  // The static host listens on a loopback address of its own, apart from the gateway, so a login
  // there cannot be mistaken for one at the gateway.
  options.staticHosts = {{staticIp, standin::kStaticHostPort}};
  EngineHarness engine({}, options);
  TestOrigin origin;
  const int a = freeTcpPort(), b = freeTcpPort();
  // This answer comes in plain text and names only the port: no forwarding address and no balance,
  // as a line's binding has.
  EXPECT_EQ(
      engine.post("/api/set_static_port_session", {{"port", std::to_string(a)}, {"ip", staticIp}})
          .body,
      R"({"code":0,"data":{"bind_port":)" + std::to_string(a) + R"(},"msg":"OK"})");
  EXPECT_EQ(curl({"-x", "http://127.0.0.1:" + std::to_string(a),
                  "http://127.0.0.1:" + std::to_string(origin.port()) + "/s"}),
            "origin GET /s");
  bool sawAccount = false;
  for (const auto& login : engine.standin().controls().upstreamLogins()) {
    // The service is checked along with the user, since the log covers every upstream login and
    // one at the gateway would prove nothing about the static host.
    if (login.service == "static_host" && login.user == "alice" && login.accepted)
      sawAccount = true;
  }
  EXPECT_TRUE(sawAccount);
  // The same static IP on another port displaces the first.
  engine.post("/api/set_static_port_session", {{"port", std::to_string(b)}, {"ip", staticIp}});
  const auto sessions = nlohmann::json::parse(engine.post("/api/get_proxy_port").body)["data"];
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0]["port"], b);
  // Entries with ip_type 1 are static IPs; lines and static IPs share this one list.
  EXPECT_EQ(sessions[0]["ip_type"], 1);
  EXPECT_TRUE(refusesConnections(a)) << "the static IP left its old port";
  // Port a has just been given up and is valid, so the address is the only thing left to refuse.
  EXPECT_EQ(
      engine
          .post("/api/set_static_port_session", {{"port", std::to_string(a)}, {"ip", "not-an-ip"}})
          .body,
      R"({"code":-1,"data":{},"msg":"PARAMETER_ERROR"})");
}

}  // namespace
}  // namespace kiv::test
