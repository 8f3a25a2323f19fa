// The stand-in provider against real sockets on loopback: the gateway's two SOCKS
// versions, its fault modes, the static-IP host, the account and line-resource APIs, the
// admin route, the request log and the standin program itself.
#include "standin/standin.h"
#include "standin/account_day.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lib/tavrosk/tavrosk.h"
#include "settings/runtime_settings.h"
#include "support/ports.h"
#include "support/process.h"

namespace {

using namespace kiv::standin;
using namespace std::chrono_literals;
namespace http = boost::beast::http;
using Bytes = std::vector<std::uint8_t>;
using Json = nlohmann::ordered_json;

constexpr char kUser[] = "alice";
constexpr char kPassword[] = "secret";
// The upstream user name of a typical session: the account user, fourteen fields, "-AUTH".
const std::string kGatewayUser = "alice-US-dallas-S1-gw2-ab12-3600-TX-1.2.3.4-0-0-0-0--0-AUTH";

const std::string& key() { return kiv::settings::cipherKey(); }

Bytes bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// ---------------------------------------------------------------------------------------
// Plain blocking sockets with a receive limit, so that a silent server fails a test
// instead of hanging it.

sockaddr_in socketAddress(const std::string& host, std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port travels in network byte order; without htons 7000 (0x1B58) would become 0x581B on a
  // little-endian machine.
  address.sin_port = htons(port);
  ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
  return address;
}

// Reset is kept apart from EndOfStream because one fault mode must abort the connection, which an
// orderly close would not show. Failed also covers the receive limit running out.
enum class ReadEnd { Data, EndOfStream, Reset, Failed };

// Owns the descriptor and closes it once. Copying is deleted because a second object would close
// the same number again, by then perhaps another socket.
class Connection {
 public:
  Connection(const std::string& host, std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    // Ten seconds for each recv call, not for the whole exchange.
    timeval limit{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const auto address = socketAddress(host, port);
    // A failed connect does not throw. It surfaces in the next receive, which returns nothing and
    // so fails the comparison in the test.
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~Connection() { ::close(fd_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool connected() const { return connected_; }

  // Repeats after short writes. An error ends it silently, since some tests send to a peer that
  // may already have closed; what is judged is what comes back.
  void send(const Bytes& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      // Without MSG_NOSIGNAL a write to a closed connection would raise SIGPIPE and end the whole
      // test program.
      const auto n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  // Exactly `count` bytes, or nothing when the stream ended or failed first.
  std::optional<Bytes> receive(std::size_t count) {
    Bytes bytes(count);
    std::size_t got = 0;
    while (got < count) {
      const auto n = ::recv(fd_, bytes.data() + got, count - got, 0);
      // End of stream, reset and timeout all give nothing, even when part of the bytes had
      // arrived. Callers compare the optional directly with the expected bytes, so an empty one
      // fails the test without being dereferenced.
      if (n <= 0) return std::nullopt;
      got += static_cast<std::size_t>(n);
    }
    return bytes;
  }

  // Everything until the stream ends; `end` tells how it ended.
  std::string receiveAll(ReadEnd* end = nullptr) {
    std::string text;
    char buffer[65536];
    for (;;) {
      const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      // errno is read straight after the recv that failed, before another call can overwrite it.
      if (end != nullptr) {
        *end = n == 0 ? ReadEnd::EndOfStream
                      : (errno == ECONNRESET ? ReadEnd::Reset : ReadEnd::Failed);
      }
      return text;
    }
  }

  bool hasPendingBytes() {
    // MSG_PEEK leaves the byte in the queue and MSG_DONTWAIT returns at once. An ended stream also
    // counts as nothing pending.
    char byte = 0;
    return ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
  }

  // Closes the sending direction alone: the peer sees the end of the stream while its answer can
  // still be received.
  void shutdownSend() { ::shutdown(fd_, SHUT_WR); }

 private:
  int fd_;
  bool connected_ = false;
};

// A loopback TCP server that hands each connection to `serve` on a thread of its own.
class TargetServer {
 public:
  using Serve = std::function<void(int fd)>;

  // When the constructor returns, the socket is already listening, so a client may connect before
  // the accept thread has had its first turn.
  explicit TargetServer(Serve serve)
      : serve_(std::move(serve)), fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Port 0 lets the system pick a free port, which getsockname then reads back.
    auto address = socketAddress("127.0.0.1", 0);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd_, 64);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started in the body, not in the initializer list: mutex_ and workers_ are declared after
    // acceptor_ and must exist before acceptLoop uses them.
    acceptor_ = std::thread([this] { acceptLoop(); });
  }

  // The order matters. The shutdown wakes the blocked accept, and joining the acceptor first means
  // that no worker can be added while the workers are joined. Joining a worker waits for its serve
  // function, so the connections to this server must have ended by then.
  ~TargetServer() {
    ::shutdown(fd_, SHUT_RDWR);
    acceptor_.join();
    ::close(fd_);
    std::lock_guard lock(mutex_);
    for (auto& worker : workers_) worker.join();
  }

  std::uint16_t port() const { return port_; }

 private:
  void acceptLoop() {
    for (;;) {
      const int client = ::accept(fd_, nullptr, nullptr);
      // The shutdown in the destructor arrives here as a failed accept and ends the thread.
      if (client < 0) return;
      std::lock_guard lock(mutex_);
      // The descriptor is captured by value, because the loop goes on to the next client while
      // this worker runs.
      workers_.emplace_back([this, client] {
        serve_(client);
        ::close(client);
      });
    }
  }

  Serve serve_;
  int fd_;
  std::uint16_t port_ = 0;
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> workers_;
};

// Reads until the client ends sending, then answers everything it got and closes: it only
// answers when the client's half-close has passed through the relay.
void echoAfterEnd(int fd) {
  std::string received;
  char buffer[65536];
  for (;;) {
    const auto n = ::recv(fd, buffer, sizeof buffer, 0);
    // An error counts as the end too, and what has arrived until then is still answered.
    if (n <= 0) break;
    received.append(buffer, static_cast<std::size_t>(n));
  }
  std::size_t sent = 0;
  while (sent < received.size()) {
    const auto n = ::send(fd, received.data() + sent, received.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// Reads up to the blank line after the headers and gives the same answer whatever was asked, so it
// suits requests without a body.
void tinyHttp(int fd) {
  std::string head;
  char buffer[4096];
  // The search runs over the collected text, not the last piece, because the blank line may be
  // split between two reads.
  while (head.find("\r\n\r\n") == std::string::npos) {
    const auto n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  // Content-Length must match the text: "hello from local" is 5 + 1 + 4 + 1 + 5 = 16 bytes.
  const std::string answer =
      "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 16\r\nConnection: "
      "close\r\n\r\n"
      "hello from local";
  ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
}

// ---------------------------------------------------------------------------------------
// SOCKS messages.

Bytes greeting(std::uint8_t version, Bytes methods) {
  // Version, number of methods, methods: version 9 with {0, 2} gives 09 02 00 02. Method 0 is no
  // authentication, 2 is user name and password.
  Bytes bytes{version, static_cast<std::uint8_t>(methods.size())};
  bytes.insert(bytes.end(), methods.begin(), methods.end());
  return bytes;
}

Bytes credentials(const std::string& user, const std::string& password) {
  // The leading 1 is the version of the login exchange and stays 1 for SOCKS versions 5 and 9
  // alike. Lengths take one byte, so neither text may exceed 255 bytes.
  Bytes bytes{1, static_cast<std::uint8_t>(user.size())};
  bytes.insert(bytes.end(), user.begin(), user.end());
  bytes.push_back(static_cast<std::uint8_t>(password.size()));
  bytes.insert(bytes.end(), password.begin(), password.end());
  return bytes;
}

// Version, command 1 (connect), a reserved zero, address type 1, four address bytes, then the port
// with its high byte first: port 443 becomes 1, 187.
Bytes connectToIpv4(std::uint8_t version, std::array<std::uint8_t, 4> ip, std::uint16_t port) {
  return {version,
          1,
          0,
          1,
          ip[0],
          ip[1],
          ip[2],
          ip[3],
          static_cast<std::uint8_t>(port >> 8),
          static_cast<std::uint8_t>(port & 0xFF)};
}

Bytes connectToName(std::uint8_t version, const std::string& name, std::uint16_t port) {
  // Address type 3 puts a length byte before the name, so "localhost" makes a request of 5 + 9 + 2
  // = 16 bytes.
  Bytes bytes{version, 1, 0, 3, static_cast<std::uint8_t>(name.size())};
  bytes.insert(bytes.end(), name.begin(), name.end());
  bytes.push_back(static_cast<std::uint8_t>(port >> 8));
  bytes.push_back(static_cast<std::uint8_t>(port & 0xFF));
  return bytes;
}

// The bound address and port are zeros, for failures as well as for success. That keeps a reply at
// ten bytes, the number the tests read.
Bytes reply(std::uint8_t version, std::uint8_t code) {
  return {version, code, 0, 1, 0, 0, 0, 0, 0, 0};
}

const std::array<std::uint8_t, 4> kLocalhost{127, 0, 0, 1};

// Greeting, user name and password, and request on one connection; the reply code is
// left to the caller. Nothing when a step is answered unexpectedly.
std::unique_ptr<Connection> handshake(std::uint16_t port, std::uint8_t version,
                                      const std::string& user, const std::string& password,
                                      const Bytes& request) {
  auto connection = std::make_unique<Connection>("127.0.0.1", port);
  // Offers no authentication beside the password method, and the next line insists that the server
  // picks the password.
  connection->send(greeting(version, {0, 2}));
  if (connection->receive(2) != Bytes{version, 2}) return nullptr;
  connection->send(credentials(user, password));
  // Status 0 accepts the login. Refused logins are tested with their own steps, since this helper
  // would just return null.
  if (connection->receive(2) != Bytes{1, 0}) return nullptr;
  connection->send(request);
  return connection;
}

// ---------------------------------------------------------------------------------------
// HTTP.

struct HttpAnswer {
  unsigned status = 0;
  std::string contentType;
  std::string body;
};

// Opens a connection of its own for each call and blocks until the answer has been read. Network
// errors are thrown by Boost.Asio or Beast and fail the test.
HttpAnswer httpCall(std::uint16_t port, http::verb method, const std::string& target,
                    const std::string& body = {}, const std::string& contentType = {},
                    const std::vector<std::pair<std::string, std::string>>& headers = {}) {
  boost::asio::io_context context;
  boost::asio::ip::tcp::socket socket(context);
  socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
  http::request<http::string_body> request{method, target, 11};
  request.set(http::field::host, "127.0.0.1");
  // An empty content type leaves the header out instead of sending an empty one.
  if (!contentType.empty()) request.set(http::field::content_type, contentType);
  for (const auto& [name, value] : headers) request.set(name, value);
  request.body() = body;
  // Derives Content-Length from the body, so it has to come after the body has been assigned.
  request.prepare_payload();
  http::write(socket, request);
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(socket, buffer, response);
  return {response.result_int(), std::string(response[http::field::content_type]), response.body()};
}

using Fields = std::vector<std::pair<std::string, std::string>>;

// Also named in the Content-Type header of each multipart request; the two must agree, and no
// field value may contain it.
constexpr char kBoundary[] = "standin-test-boundary";

std::string multipart(const Fields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    body += std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name +
            "\"\r\n\r\n" + value + "\r\n";
  }
  // The closing line carries two more dashes. Without fields it is the whole body, which is how
  // the balance test sends an empty form.
  return body + "--" + kBoundary + "--\r\n";
}

std::string urlEncoded(const Fields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += name + '=';
    // Unsigned, because std::isalnum is undefined for the negative values a plain char can hold
    // for non-ASCII bytes.
    for (const unsigned char c : value) {
      if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
        body += static_cast<char>(c);
      } else {
        // Room for a percent sign, two hexadecimal digits and the terminating zero: '@' becomes
        // "%40".
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        body += escaped;
      }
    }
  }
  return body;
}

// The order of the fields is part of the contract: tests address the country as form[0] and the
// user as form[8]. User and password are encoded here, so callers pass plain text.
Fields lineForm(int num, const std::string& password = kPassword) {
  return {{"country", "US"},
          {"state", ""},
          {"city", ""},
          {"isp", ""},
          {"postal", ""},
          {"startip", ""},
          {"endip", ""},
          {"num", std::to_string(num)},
          {"user", kiv::tavrosk::TkEncode(kUser, key())},
          {"pwd", kiv::tavrosk::TkEncode(password, key())}};
}

// ---------------------------------------------------------------------------------------

const std::vector<GatewayEntry> kEntries{{1, "127.0.0.1", "7000", "US"},
                                         {2, "127.0.0.1", "7100", "DE"}};

// A free function, because the fault table's lambdas have a Standin but no fixture. Gives nothing
// after five seconds; an entry without an outcome is treated as having an empty one.
std::optional<LogEntry> waitForOutcome(Standin& standin, std::string_view outcome) {
  return standin.requestLog().waitFor(
      [&](const LogEntry& entry) { return entry.value("outcome", "") == outcome; }, 5s);
}

StandinOptions testOptions() {
  StandinOptions options;
  // Port 0 asks the system for a free port; the tests read the real one from gatewayPort().
  options.gateways = {{"127.0.0.1", 0}};
  // The static host's port is fixed, so it is the address that has to be unique for test programs
  // to run side by side.
  options.staticHosts = {{kiv::test::uniqueLoopbackAddress(), kStaticHostPort}};
  options.accounts = {{kUser, kPassword}};
  options.gatewayEntries = kEntries;
  options.threads = 2;
  return options;
}

class StandinTest : public ::testing::Test {
 protected:
  StandinTest() : standin_(testOptions()) { standin_.start(); }

  std::uint16_t gateway() const { return standin_.gatewayPort(); }

  std::optional<LogEntry> waitForOutcome(std::string_view outcome) {
    // The leading :: is needed: inside the class the member of the same name hides the free
    // function.
    return ::waitForOutcome(standin_, outcome);
  }

  // Parsing throws on a body that is not JSON, so tests of broken answers call httpCall
  // themselves.
  Json lineList(const std::string& body, const std::string& contentType) {
    const auto answer =
        httpCall(standin_.lineApiPort(), http::verb::post, "/v2/get_line_list", body, contentType);
    return Json::parse(answer.body);
  }

  // Declared before the stand-in, so they outlive the connections it relays to them.
  TargetServer echo_{echoAfterEnd};
  TargetServer web_{tinyHttp};
  Standin standin_;
};

// ---------------------------------------------------------------------------------------
// Gateway.

TEST_F(StandinTest, Version9HandshakeRelaysToLoopbackTargetWithHalfClose) {
  Connection client("127.0.0.1", gateway());
  // Written out as bytes instead of through greeting(), which pins the wire format independently
  // of the helper.
  client.send({0x09, 0x02, 0x00, 0x02});
  ASSERT_EQ(client.receive(2), (Bytes{0x09, 0x02}));
  client.send(credentials(kGatewayUser, kPassword));
  ASSERT_EQ(client.receive(2), (Bytes{0x01, 0x00}));
  client.send(connectToIpv4(9, kLocalhost, echo_.port()));
  ASSERT_EQ(client.receive(10), reply(9, 0));

  // More than one relay buffer, sent before anything comes back: the target answers only
  // after our end of stream has reached it, and its answer must still arrive whole.
  std::string payload(300 * 1024, '\0');
  // A repeating alphabet instead of one letter, so that lost, doubled or exchanged pieces mostly
  // change the text and not just its length.
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>('a' + i % 26);
  client.send(bytesOf(payload));
  // Without this half-close echoAfterEnd would go on reading, and the test would wait for its
  // receive limit.
  client.shutdownSend();
  ReadEnd end{};
  EXPECT_EQ(client.receiveAll(&end), payload);
  // The payload could arrive whole and still be followed by an abort; the relay has to pass on an
  // orderly end as well.
  EXPECT_EQ(end, ReadEnd::EndOfStream);

  // The name is recorded as it was sent, with its session fields and suffix, not shortened to the
  // account.
  EXPECT_EQ(standin_.controls().upstreamUserNames(), std::vector<std::string>{kGatewayUser});
  const auto entry = waitForOutcome("connected");
  ASSERT_TRUE(entry);
  EXPECT_EQ((*entry)["version"], 9);
  EXPECT_EQ((*entry)["user"], kGatewayUser);
  EXPECT_EQ((*entry)["target"], "127.0.0.1:" + std::to_string(echo_.port()));
}

// The first byte of the greeting selects the version on a shared port. Version 5 logs in with the
// bare account name, which version 9 refuses, and here the target is a name instead of an address.
TEST_F(StandinTest, Version5ThroughTheSamePortWithAPlainAccount) {
  auto client =
      handshake(gateway(), 5, kUser, kPassword, connectToName(5, "localhost", echo_.port()));
  ASSERT_TRUE(client);
  ASSERT_EQ(client->receive(10), reply(5, 0));
  client->send(bytesOf("ping over version 5"));
  client->shutdownSend();
  EXPECT_EQ(client->receiveAll(), "ping over version 5");
  const auto entry = waitForOutcome("connected");
  ASSERT_TRUE(entry);
  EXPECT_EQ((*entry)["version"], 5);
}

TEST_F(StandinTest, Version5WithoutAuthenticationOnlyWhenAllowed) {
  {
    Connection client("127.0.0.1", gateway());
    client.send(greeting(5, {0}));
    // 0xFF tells the client that none of its offered methods is acceptable.
    EXPECT_EQ(client.receive(2), (Bytes{5, 0xFF}));
  }
  standin_.controls().setAllowUnauthenticated(true);
  Connection client("127.0.0.1", gateway());
  client.send(greeting(5, {0}));
  ASSERT_EQ(client.receive(2), (Bytes{5, 0}));
  // The request follows the greeting directly: with method 0 there is no login step.
  client.send(connectToIpv4(5, kLocalhost, echo_.port()));
  ASSERT_EQ(client.receive(10), reply(5, 0));
  client.send(bytesOf("anonymous"));
  client.shutdownSend();
  EXPECT_EQ(client.receiveAll(), "anonymous");
}

struct LoginCase {
  const char* name;
  std::uint8_t version;
  std::string user;
  std::string password;
};

// WithParamInterface adds the parameter to a fixture that is already a Test. TestWithParam would
// bring in a second Test base.
class GatewayLoginRefused : public StandinTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(GatewayLoginRefused, AnswersStatus1AndRecordsTheName) {
  const auto& login = GetParam();
  Connection client("127.0.0.1", gateway());
  client.send(greeting(login.version, {0, 2}));
  // The greeting succeeds even for a login that will be refused, so the refusal can be tied to the
  // credentials.
  ASSERT_EQ(client.receive(2), (Bytes{login.version, 2}));
  client.send(credentials(login.user, login.password));
  EXPECT_EQ(client.receive(2), (Bytes{1, 1}));
  // Read at once, without waiting, so the gateway has to note a login before it answers it.
  const auto logins = standin_.controls().upstreamLogins();
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].user, login.user);
  EXPECT_FALSE(logins[0].accepted);
  EXPECT_TRUE(waitForOutcome("auth_failed"));
}

// The two versions want different names: version 9 the account followed by session fields and
// "-AUTH", version 5 the bare account. Hence the same correct password fails when either name is
// used with the other version.
INSTANTIATE_TEST_SUITE_P(
    Standin, GatewayLoginRefused,
    ::testing::Values(LoginCase{"v9_wrong_password", 9, kGatewayUser, "wrong"},
                      LoginCase{"v9_unknown_account", 9,
                                "mallory-US-dallas-S1-gw2-ab12-3600-TX-1.2.3.4-0-0-0-0--0-AUTH",
                                kPassword},
                      LoginCase{"v9_without_auth_suffix", 9,
                                "alice-US-dallas-S1-gw2-ab12-3600-TX-1.2.3.4-0-0-0-0--0",
                                kPassword},
                      LoginCase{"v9_plain_account_user", 9, kUser, kPassword},
                      LoginCase{"v5_wrong_password", 5, kUser, "wrong"},
                      LoginCase{"v5_gateway_user_name", 5, kGatewayUser, kPassword}),
    [](const auto& info) { return std::string(info.param.name); });

// The host counts as a special target: the client gets a success reply, and the log says "charged"
// where a relayed connection says "connected".
TEST_F(StandinTest, IpInformationConnectIsAnsweredWithoutDialling) {
  const auto host = kiv::settings::ipInfoHost();
  auto client = handshake(gateway(), 9, kGatewayUser, kPassword, connectToName(9, host, 80));
  ASSERT_TRUE(client);
  EXPECT_EQ(client->receive(10), reply(9, 0));
  const auto entry = waitForOutcome("charged");
  ASSERT_TRUE(entry);
  EXPECT_EQ((*entry)["target"], host + ":80");
}

// The engine charges a binding with a CONNECT to the IP-information host
// under the binding's upstream user name: the line handed out becomes the
// account's for the day and costs one IP; a second charge of it costs
// nothing; without an IP left the gateway refuses.
TEST_F(StandinTest, AChargeMakesAHandedOutLineTheAccountsOnce) {
  const auto lines = lineList(urlEncoded(lineForm(2)), "application/x-www-form-urlencoded")["data"];
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(standin_.account().lists.today(kUser).empty()) << "listing adds nothing";
  // One IP for two lines, so the second new line has to be refused.
  standin_.controls().setIpBalance(1);
  // Builds the upstream user name for a listed line. The list carries the serial encoded, so it is
  // decoded before it goes into the name, while the address is used as listed. Each charge opens a
  // connection of its own.
  const auto charge = [&](const Json& line) {
    const std::string user = std::string(kUser) + "-US-dallas-" +
                             kiv::tavrosk::TkDecode(line["sn"].get<std::string>(), key()) +
                             "-gw-1-sid-86400-TX-" + line["ip"].get<std::string>() +
                             "-0-1024000-0-0--1-AUTH";
    auto client =
        handshake(gateway(), 9, user, kPassword, connectToName(9, kiv::settings::ipInfoHost(), 80));
    EXPECT_TRUE(client);
    return client ? client->receive(10) : std::nullopt;
  };
  EXPECT_EQ(charge(lines[0]), reply(9, 0));
  const auto today = standin_.account().lists.today(kUser);
  ASSERT_EQ(today.size(), 1u);
  EXPECT_EQ(today[0].ip, lines[0]["ip"]);
  // "sid" is the field between the server and the duration in the name built above.
  EXPECT_EQ(today[0].sessionId, "sid");
  EXPECT_EQ(standin_.controls().ipBalance(kUser), 0);

  // The balance is already 0, so this success shows that a line held today is recognised before
  // the balance is looked at.
  EXPECT_EQ(charge(lines[0]), reply(9, 0)) << "bound again the same day";
  EXPECT_EQ(standin_.controls().ipBalance(kUser), 0);
  // Reply code 2 is the same one a forbidden target gets; the log outcome tells the two apart.
  EXPECT_EQ(charge(lines[1]), reply(9, 2)) << "no IP left";
  EXPECT_TRUE(waitForOutcome("no_balance"));
  // The refused line must not be added to the day's list.
  EXPECT_EQ(standin_.account().lists.today(kUser).size(), 1u);
}

// The input is the user name without the account and the suffix. Fields may hold dashes
// themselves, so a plain split is not enough: "SN-000042-gw-1" must part into "SN-000042" and
// "gw-1". After the address come four numbers, then the operator name, which may be empty or
// contain a dash, then a last number. With "x" as the first of those numbers the whole line stays
// empty.
TEST(SessionFields, TellTheLineOfAGatewayUserName) {
  const struct {
    const char* fields;
    const char* ip;
    const char* serial;
    const char* server;
    const char* state;
    const char* operatorName;
  } cases[] = {
      {"US-dallas-SN-000042-gw-1-sid-86400-TX-10.0.0.42-0-1024000-0-0--1", "10.0.0.42", "SN-000042",
       "gw-1", "TX", ""},
      {"US-dallas-S1-gw2-ab12-3600-TX-1.2.3.4-0-0-0-0--0", "1.2.3.4", "S1", "gw2", "TX", ""},
      {"US-WinstonSalem-SN-7-host-sid-1-NC-10.1.2.3-1-2-3-4-T-Mobile-5", "10.1.2.3", "SN-7", "host",
       "NC", "T-Mobile"},
      {"no-line-here", "", "", "", "", ""},
      {"US-dallas-S1-gw2-ab12-3600-TX-1.2.3.4-x-0-0-0--0", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    // Adds the row's text to a failure message, since the rows share the same expectations.
    SCOPED_TRACE(c.fields);
    const TodayEntry line = sessionFieldsLine(c.fields);
    EXPECT_EQ(line.ip, c.ip);
    EXPECT_EQ(line.serial, c.serial);
    EXPECT_EQ(line.server, c.server);
    EXPECT_EQ(line.state, c.state);
    EXPECT_EQ(line.operatorName, c.operatorName);
  }
}

struct TargetCase {
  const char* name;
  // A function instead of finished bytes, because the closed port is not known until the test
  // runs.
  std::function<Bytes(std::uint16_t closedPort)> request;
  std::uint8_t reply;
};

class GatewayTargets : public StandinTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(GatewayTargets, AnswerTheReplyCode) {
  // Nothing listens on this port, so a connection to it is refused by the system.
  const auto closedPort = kiv::test::freeTcpPort();
  auto client = handshake(gateway(), 9, kGatewayUser, kPassword, GetParam().request(closedPort));
  ASSERT_TRUE(client);
  EXPECT_EQ(client->receive(10), reply(9, GetParam().reply));
}

// The codes follow SOCKS 5: 2 for a target that is not allowed, 5 for a refused connection, 7 for
// an unsupported command. Both off-machine rows get 2, whether the target is an address or a name.
INSTANTIATE_TEST_SUITE_P(
    Standin, GatewayTargets,
    ::testing::Values(TargetCase{"address_off_the_machine",
                                 [](std::uint16_t) {
                                   return connectToIpv4(9, {10, 1, 2, 3}, 80);
                                 },
                                 2},
                      TargetCase{"name_off_the_machine",
                                 [](std::uint16_t) { return connectToName(9, "example.com", 443); },
                                 2},
                      TargetCase{"refused_loopback_port",
                                 [](std::uint16_t port) {
                                   return connectToIpv4(9, {127, 0, 0, 1}, port);
                                 },
                                 5},
                      TargetCase{"unsupported_command",
                                 [](std::uint16_t port) {
                                   // Starts from a well-formed connect request and changes the
                                   // command byte alone, so nothing else can be the cause of the
                                   // refusal.
                                   auto request = connectToIpv4(9, {127, 0, 0, 1}, port);
                                   request[1] = 2;  // BIND
                                   return request;
                                 },
                                 7}),
    [](const auto& info) { return std::string(info.param.name); });

// One row per fault mode: what the client sees.
struct FaultCase {
  const char* name;
  GatewayFaultSetting fault;
  // Gets the Standin and the ports as arguments, because the table is built outside the fixture
  // and its lambdas cannot reach the members.
  std::function<void(Standin&, std::uint16_t gateway, std::uint16_t echo)> check;
};

class GatewayFaults : public StandinTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(GatewayFaults, BehaveAsConfigured) {
  // Set before the client connects, so the connection runs under the fault from its first byte.
  standin_.controls().setGatewayFault(GetParam().fault);
  GetParam().check(standin_, gateway(), echo_.port());
}

INSTANTIATE_TEST_SUITE_P(
    Standin, GatewayFaults,
    ::testing::Values(FaultCase{"refuse_requests",
                                {GatewayFault::RefuseRequests},
                                [](Standin&, std::uint16_t gateway, std::uint16_t echo) {
                                  auto client = handshake(gateway, 9, kGatewayUser, kPassword,
                                                          connectToIpv4(9, kLocalhost, echo));
                                  ASSERT_TRUE(client);
                                  // The target is listening, so code 5 comes from the fault and
                                  // not from a failed connection.
                                  EXPECT_EQ(client->receive(10), reply(9, 5));
                                }},
                      FaultCase{"reset_in_handshake",
                                {GatewayFault::ResetDuringHandshake},
                                [](Standin& standin, std::uint16_t gateway, std::uint16_t) {
                                  Connection client("127.0.0.1", gateway);
                                  client.send(greeting(9, {0, 2}));
                                  ReadEnd end{};
                                  EXPECT_EQ(client.receiveAll(&end), "");
                                  // The empty text alone would also fit an orderly close; the kind
                                  // of ending is what this mode is about.
                                  EXPECT_EQ(end, ReadEnd::Reset);
                                  EXPECT_TRUE(waitForOutcome(standin, "reset_in_handshake"));
                                }},
                      FaultCase{"stall_after_greeting",
                                {GatewayFault::StallAfterGreeting},
                                [](Standin& standin, std::uint16_t gateway, std::uint16_t) {
                                  Connection client("127.0.0.1", gateway);
                                  client.send(greeting(9, {0, 2}));
                                  // Once the gateway has decided to stall, nothing has been
                                  // answered.
                                  ASSERT_TRUE(waitForOutcome(standin, "stalled_after_greeting"));
                                  EXPECT_FALSE(client.hasPendingBytes());
                                }},
                      FaultCase{"close_relay_after_bytes",
                                {GatewayFault::CloseRelayAfterBytes, 100},
                                [](Standin&, std::uint16_t gateway, std::uint16_t echo) {
                                  auto client = handshake(gateway, 9, kGatewayUser, kPassword,
                                                          connectToIpv4(9, kLocalhost, echo));
                                  ASSERT_TRUE(client);
                                  ASSERT_EQ(client->receive(10), reply(9, 0));
                                  client->send(Bytes(1000, 'x'));
                                  client->shutdownSend();
                                  // The fault's second value is the limit: of the 1000 bytes sent,
                                  // 100 come back before the relay is closed.
                                  EXPECT_EQ(client->receiveAll(), std::string(100, 'x'));
                                }},
                      FaultCase{"reject_auth",
                                {GatewayFault::RejectAuthentication},
                                [](Standin&, std::uint16_t gateway, std::uint16_t) {
                                  Connection client("127.0.0.1", gateway);
                                  client.send(greeting(9, {0, 2}));
                                  ASSERT_EQ(client.receive(2), (Bytes{9, 2}));
                                  client.send(credentials(kGatewayUser, kPassword));
                                  // These credentials are correct and would be accepted without
                                  // the fault.
                                  EXPECT_EQ(client.receive(2), (Bytes{1, 1}));
                                }},
                      FaultCase{"greet_with_version_5",
                                {GatewayFault::GreetWithVersion5},
                                [](Standin&, std::uint16_t gateway, std::uint16_t) {
                                  Connection client("127.0.0.1", gateway);
                                  client.send(greeting(9, {0, 2}));
                                  // The chosen method is still 2; just the version byte is wrong
                                  // for a client that greeted with 9.
                                  EXPECT_EQ(client.receive(2), (Bytes{5, 2}));
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StandinTest, FaultsBelongToOneGatewayOnly) {
  // The second argument selects gateway 1, while gateway() is the port of another one, which has
  // to go on working.
  standin_.controls().setGatewayFault({GatewayFault::RefuseRequests}, 1);
  auto client =
      handshake(gateway(), 9, kGatewayUser, kPassword, connectToIpv4(9, kLocalhost, echo_.port()));
  ASSERT_TRUE(client);
  EXPECT_EQ(client->receive(10), reply(9, 0));
}

TEST_F(StandinTest, CurlReachesALocalWebServerThroughVersion5) {
  const auto proxy =
      std::string(kUser) + ":" + kPassword + "@127.0.0.1:" + std::to_string(gateway());
  // A client that is not part of these tests confirms the version 5 side. Its own limit of 20
  // seconds lies below the 30 for the process, so curl can report a timeout before it is stopped.
  const auto result =
      kiv::test::runProcess({"curl", "-sS", "--max-time", "20", "--socks5-hostname", proxy,
                             "http://127.0.0.1:" + std::to_string(web_.port()) + "/"},
                            30s);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "hello from local");
}

TEST_F(StandinTest, StaticHostSpeaksStandardSocks5WithThePlainAccount) {
  // The address was picked at random from loopback by testOptions(), so it is read back from the
  // bound ports.
  Connection client(standin_.boundPorts()["static_hosts"][0]["address"].get<std::string>(),
                    standin_.staticHostPort());
  client.send(greeting(5, {2}));
  ASSERT_EQ(client.receive(2), (Bytes{5, 2}));
  client.send(credentials(kUser, kPassword));
  ASSERT_EQ(client.receive(2), (Bytes{1, 0}));
  client.send(connectToIpv4(5, kLocalhost, echo_.port()));
  ASSERT_EQ(client.receive(10), reply(5, 0));
  client.send(bytesOf("static"));
  client.shutdownSend();
  EXPECT_EQ(client.receiveAll(), "static");
  EXPECT_EQ(standin_.staticHostPort(), kStaticHostPort);

  // The gateway's version does not exist there.
  Connection gatewayStyle(standin_.boundPorts()["static_hosts"][0]["address"].get<std::string>(),
                          standin_.staticHostPort());
  gatewayStyle.send(greeting(9, {0, 2}));
  // No byte is answered, not even a refusal, to a greeting with version 9.
  EXPECT_EQ(gatewayStyle.receiveAll(), "");
}

// ---------------------------------------------------------------------------------------
// Account API.

TEST_F(StandinTest, GatewayListDeciphersToTheConfiguredEntries) {
  const auto answer =
      httpCall(standin_.accountApiPort(), http::verb::get, "/api/get_continents_list");
  EXPECT_EQ(answer.status, 200u);
  // The body is one encoded text, so it must be decoded as a whole before it can be parsed.
  const auto list = Json::parse(kiv::tavrosk::TkDecode(answer.body, key()));
  EXPECT_EQ(list["code"], 0);
  // Fatal, because the loop indexes the answer by the number of configured entries.
  ASSERT_EQ(list["data"].size(), kEntries.size());
  for (std::size_t i = 0; i < kEntries.size(); ++i) {
    EXPECT_EQ(list["data"][i]["id"], kEntries[i].id);
    EXPECT_EQ(list["data"][i]["ip"], kEntries[i].ip);
    EXPECT_EQ(list["data"][i]["port"], kEntries[i].port);  // a text, not a number
    EXPECT_EQ(list["data"][i]["continents"], kEntries[i].continents);
  }
}

struct ListFaultCase {
  const char* name;
  GatewayListFault fault;
  // Gets the raw body, since some of the faults break the answer before there is any JSON to look
  // at.
  std::function<void(const std::string& body)> check;
};

class GatewayListFaults : public StandinTest,
                          public ::testing::WithParamInterface<ListFaultCase> {};

TEST_P(GatewayListFaults, AnswerTheBrokenList) {
  standin_.controls().setGatewayListFault(GetParam().fault);
  GetParam().check(
      httpCall(standin_.accountApiPort(), http::verb::get, "/api/get_continents_list").body);
}

// The rows fail one layer later each time: no body, a body that does not decode, decoded text that
// is not JSON, JSON with an error code, and a good list whose port has the wrong type.
INSTANTIATE_TEST_SUITE_P(
    Standin, GatewayListFaults,
    ::testing::Values(ListFaultCase{"empty_body", GatewayListFault::EmptyBody,
                                    [](const std::string& body) { EXPECT_EQ(body, ""); }},
                      ListFaultCase{"not_decipherable", GatewayListFault::NotDecipherable,
                                    [](const std::string& body) {
                                      EXPECT_FALSE(body.empty());
                                      // An undecodable body shows as an empty text from TkDecode,
                                      // not as an exception.
                                      EXPECT_EQ(kiv::tavrosk::TkDecode(body, key()), "");
                                    }},
                      ListFaultCase{"not_json", GatewayListFault::NotJson,
                                    [](const std::string& body) {
                                      const auto text = kiv::tavrosk::TkDecode(body, key());
                                      EXPECT_FALSE(text.empty());
                                      // Json::accept reports the syntax without throwing, which
                                      // parse would do here.
                                      EXPECT_FALSE(Json::accept(text));
                                    }},
                      ListFaultCase{
                          "code_not_zero", GatewayListFault::CodeNotZero,
                          [](const std::string& body) {
                            EXPECT_NE(Json::parse(kiv::tavrosk::TkDecode(body, key()))["code"], 0);
                          }},
                      ListFaultCase{"port_as_number", GatewayListFault::PortAsNumber,
                                    [](const std::string& body) {
                                      const auto list =
                                          Json::parse(kiv::tavrosk::TkDecode(body, key()));
                                      EXPECT_EQ(list["code"], 0);
                                      // The number 7000 where the normal list has the text "7000";
                                      // the JSON comparison tells the two types apart.
                                      EXPECT_EQ(list["data"][0]["port"], 7000);
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StandinTest, IpBalanceNeedsASession) {
  standin_.controls().setIpBalance(42);
  // The session is opened directly in the account state, so the test does not depend on a login
  // route.
  const auto session = standin_.account().sessions.open(kUser);
  const auto signedIn = httpCall(
      standin_.accountApiPort(), http::verb::post, "/api/get_ip_balance", multipart({}),
      std::string("multipart/form-data; boundary=") + kBoundary, {{"session-id", session}});
  // Json keeps its keys in order, so this comparison covers the order of the fields as well as
  // their values.
  EXPECT_EQ(Json::parse(signedIn.body),
            Json::parse(R"({"code":0,"msg":"success","data":{"ip_num":42}})"));
  const auto signedOut =
      httpCall(standin_.accountApiPort(), http::verb::post, "/api/get_ip_balance", "",
               "application/x-www-form-urlencoded", {{"session-id", ""}});
  EXPECT_EQ(Json::parse(signedOut.body),
            Json::parse(R"({"code":-1,"msg":"please login","data":null})"));
}

// A path that does not exist gives 404; a path that exists but is asked with the wrong method
// gives 405.
TEST_F(StandinTest, UnknownPathsAndMethodsAreRefused) {
  EXPECT_EQ(httpCall(standin_.accountApiPort(), http::verb::get, "/api/nothing").status, 404u);
  EXPECT_EQ(
      httpCall(standin_.accountApiPort(), http::verb::post, "/api/get_continents_list").status,
      405u);
}

TEST_F(StandinTest, AccountRoutesCanBeAddedBeforeStart) {
  auto options = testOptions();
  options.staticHosts.clear();
  Standin extended(options);
  extended.accountRoutes().add(
      "POST", "/api/login", [](const HttpRequest& request) -> awaitable<HttpReply> {
        co_return HttpReply::json({{"code", 0},
                                   {"msg", "success"},
                                   {"data", findField(request.form, "email").value_or("")}});
      });
  extended.start();
  const auto answer =
      httpCall(extended.accountApiPort(), http::verb::post, "/api/login",
               urlEncoded({{"email", "a@b.c"}}), "application/x-www-form-urlencoded");
  // The address went out as "a%40b.c", so the route sees form fields with their escapes already
  // undone.
  EXPECT_EQ(Json::parse(answer.body)["data"], "a@b.c");
}

// ---------------------------------------------------------------------------------------
// Line-resource API.

TEST_F(StandinTest, LineListAnswersTheRequestedLinesInTheEnginesKeyOrder) {
  const auto answer =
      lineList(multipart(lineForm(3)), std::string("multipart/form-data; boundary=") + kBoundary);
  ASSERT_EQ(answer["code"], 0);
  EXPECT_EQ(answer["msg"], "success");
  ASSERT_EQ(answer["data"].size(), 3u);

  // The order can be checked because Json is the ordered variant; the default nlohmann type would
  // sort the keys.
  const std::vector<std::string> keyOrder{
      "ip",        "country",   "city",      "isp",           "sn",      "server",
      "postal",    "continent", "state",     "server_region", "port",    "check_type",
      "bind_time", "is_online", "is_usable", "operator",      "pool_tag"};
  // Sets drop duplicates, so a size of 3 at the end proves that the three lines differ in address
  // and in serial.
  std::set<std::string> ips;
  std::set<std::string> serials;
  for (const auto& line : answer["data"]) {
    std::vector<std::string> keys;
    for (const auto& item : line.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, keyOrder);
    // Serial and server are encoded inside the JSON, while the address and the country are plain.
    const auto serial = kiv::tavrosk::TkDecode(line["sn"].get<std::string>(), key());
    EXPECT_TRUE(serial.starts_with("SN-")) << serial;
    EXPECT_EQ(kiv::tavrosk::TkDecode(line["server"].get<std::string>(), key()), "gw-1");
    EXPECT_TRUE(line["ip"].get<std::string>().starts_with("10."));
    EXPECT_EQ(line["country"], "US");
    EXPECT_EQ(line["server_region"], "US");
    EXPECT_EQ(line["port"], 0);
    EXPECT_EQ(line["is_online"], false);
    ips.insert(line["ip"].get<std::string>());
    serials.insert(serial);
  }
  EXPECT_EQ(ips.size(), 3u);
  EXPECT_EQ(serials.size(), 3u);

  const auto entry = standin_.requestLog().waitFor(
      [](const LogEntry& e) { return e.value("path", "") == "/v2/get_line_list"; }, 5s);
  ASSERT_TRUE(entry);
  // The password is masked even in its encoded form; the other fields are logged as they were
  // sent.
  EXPECT_EQ((*entry)["form"]["pwd"], "***");
  EXPECT_EQ((*entry)["form"]["num"], "3");
}

TEST_F(StandinTest, LineListReadsUrlEncodedFormsAndCapsTheCount) {
  // Read, changed and written back, so the other settings keep their values.
  auto settings = standin_.controls().lineListSettings();
  settings.maxLines = 4;
  standin_.controls().setLineListSettings(settings);
  auto form = lineForm(9);
  form[0].second = "DE";
  const auto answer = lineList(urlEncoded(form), "application/x-www-form-urlencoded");
  ASSERT_EQ(answer["code"], 0);
  // Nine lines were asked for and the limit is four: the answer is cut, not refused.
  ASSERT_EQ(answer["data"].size(), 4u);
  EXPECT_EQ(answer["data"][0]["country"], "DE");
  EXPECT_EQ(answer["data"][0]["server_region"], "DE");
}

// A patch is keyed by the line's position counted from 0, so patches[1] changes data[1]. Fields a
// patch does not set keep their generated values.
TEST_F(StandinTest, LineListTakesTheShapesATestAsksFor) {
  // Lines 1 and 2 on one address, line 3 without a region, line 4 in a city with a "-".
  LinePatches patches;
  patches[1].ip = "10.250.0.7";
  patches[2].ip = "10.250.0.7";
  patches[3].withoutRegion = true;
  patches[4].city = "Winston-Salem";
  patches[4].state = "NC";
  patches[9].ip = "10.250.0.9";  // beyond the answer
  standin_.controls().setLinePatches(patches);
  const auto data = lineList(multipart(lineForm(5)),
                             std::string("multipart/form-data; boundary=") + kBoundary)["data"];
  ASSERT_EQ(data.size(), 5u);
  EXPECT_EQ(data[1]["ip"], "10.250.0.7");
  EXPECT_EQ(data[2]["ip"], "10.250.0.7");
  EXPECT_NE(data[1]["sn"], data[2]["sn"]) << "two lines, one address";
  // The key is missing altogether, which a client may treat differently from an empty text.
  EXPECT_FALSE(data[3].contains("server_region"));
  EXPECT_EQ(data[0]["server_region"], "US");
  EXPECT_EQ(data[4]["city"], "Winston-Salem");
  EXPECT_EQ(data[4]["state"], "NC");
}

struct LineCase {
  const char* name;
  LineListSettings settings;
  Fields form;
  std::function<void(const std::string& body)> check;
};

class LineListModes : public StandinTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineListModes, AnswerAsConfigured) {
  // Replaces the settings as a whole; what a row does not set has the default value of
  // LineListSettings.
  standin_.controls().setLineListSettings(GetParam().settings);
  const auto answer = httpCall(standin_.lineApiPort(), http::verb::post, "/v2/get_line_list",
                               multipart(GetParam().form),
                               std::string("multipart/form-data; boundary=") + kBoundary);
  GetParam().check(answer.body);
}

LineListSettings withFault(LineListFault fault) {
  LineListSettings settings;
  settings.fault = fault;
  return settings;
}

LineListSettings withCount(int count) {
  LineListSettings settings;
  // Overrides the number in the form: the row "fixed_count" asks for 1 line and gets 5.
  settings.fixedCount = count;
  return settings;
}

LineListSettings withDelay(int delayMs) {
  LineListSettings settings;
  settings.delayMs = delayMs;
  return settings;
}

// The checks take the body as text because "not_json" cannot be parsed. "slow_answer" looks at
// completeness and does not measure the 50 ms.
INSTANTIATE_TEST_SUITE_P(
    Standin, LineListModes,
    ::testing::Values(
        LineCase{"code_minus_one", withFault(LineListFault::CodeMinusOne), lineForm(2),
                 [](const std::string& body) {
                   EXPECT_NE(body.find(R"("code":-1)"), std::string::npos) << body;
                 }},
        LineCase{"empty_data", withFault(LineListFault::EmptyData), lineForm(2),
                 [](const std::string& body) {
                   const auto answer = Json::parse(body);
                   EXPECT_EQ(answer["code"], 0);
                   // An empty array, not null as in the refusals.
                   EXPECT_EQ(answer["data"], Json::array());
                 }},
        LineCase{"not_json", withFault(LineListFault::NotJson), lineForm(2),
                 [](const std::string& body) { EXPECT_FALSE(Json::accept(body)); }},
        LineCase{"repeated_serial", withFault(LineListFault::RepeatedSerial), lineForm(3),
                 [](const std::string& body) {
                   const auto data = Json::parse(body)["data"];
                   ASSERT_EQ(data.size(), 3u);
                   // Compared after decoding, so it is the serials themselves that must be equal.
                   // The addresses still differ, which makes these two lines and not one line
                   // twice.
                   EXPECT_EQ(kiv::tavrosk::TkDecode(data[0]["sn"].get<std::string>(), key()),
                             kiv::tavrosk::TkDecode(data[1]["sn"].get<std::string>(), key()));
                   EXPECT_NE(data[0]["ip"], data[1]["ip"]);
                 }},
        LineCase{"fixed_count", withCount(5), lineForm(1),
                 [](const std::string& body) { EXPECT_EQ(Json::parse(body)["data"].size(), 5u); }},
        LineCase{"slow_answer", withDelay(50), lineForm(2),
                 [](const std::string& body) { EXPECT_EQ(Json::parse(body)["data"].size(), 2u); }},
        LineCase{"wrong_password", LineListSettings{}, lineForm(2, "wrong"),
                 [](const std::string& body) {
                   // Matched as exact text, including the order of the keys and the absence of
                   // spaces.
                   EXPECT_EQ(body, R"({"code":-1,"msg":"auth failed","data":null})");
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Admin route, request log, start-up checks.

TEST_F(StandinTest, AdminRouteChangesSettingsAtRunTime) {
  // One request changes three independent settings; "count" in the JSON is fixedCount in the
  // settings.
  const auto answer = httpCall(
      standin_.accountApiPort(), http::verb::post, "/__standin/config",
      R"({"line_list":{"count":2},"gateway_fault":{"mode":"refuse_requests"},"ip_balance":7})",
      "application/json");
  ASSERT_EQ(Json::parse(answer.body)["code"], 0) << answer.body;
  EXPECT_EQ(standin_.controls().lineListSettings().fixedCount, 2);
  EXPECT_EQ(standin_.controls().gatewayFault().mode, GatewayFault::RefuseRequests);
  EXPECT_EQ(standin_.controls().ipBalance(), 7);

  const auto refused = httpCall(standin_.accountApiPort(), http::verb::post, "/__standin/config",
                                R"({"line_list":{"fault":"no_such_mode"}})", "application/json");
  // An unknown mode is refused through the HTTP status, unlike the API errors above, which put
  // their code into the body.
  EXPECT_EQ(refused.status, 400u);
  // Admin requests stay out of the log.
  for (const auto& entry : standin_.requestLog().entries()) {
    EXPECT_FALSE(entry.value("path", "").starts_with("/__standin/"));
  }
}

TEST(StandinLog, GoesToAFileAndCanBeCleared) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("standin-log-" + std::to_string(::getpid()) + ".jsonl");
  // The process number keeps parallel runs apart, but it can be reused; a file left over from such
  // a run would spoil the line count below.
  std::filesystem::remove(path);
  auto options = testOptions();
  options.staticHosts.clear();
  options.logFile = path.string();
  const auto form = lineForm(1);
  {
    Standin logged(options);
    logged.start();
    httpCall(logged.lineApiPort(), http::verb::post, "/v2/get_line_list", urlEncoded(form),
             "application/x-www-form-urlencoded");
    // Read without waiting: the entry has to be in the log by the time the client has its answer.
    EXPECT_EQ(logged.requestLog().entries().size(), 1u);
    // Clears the entries held in memory; the line already written to the file must survive, as the
    // checks below show.
    logged.requestLog().clear();
    EXPECT_TRUE(logged.requestLog().entries().empty());
  }
  std::ifstream file(path);
  std::string line;
  ASSERT_TRUE(std::getline(file, line));
  const auto entry = Json::parse(line);
  EXPECT_EQ(entry["service"], "line_api");
  EXPECT_EQ(entry["method"], "POST");
  EXPECT_EQ(entry["form"]["user"], form[8].second);
  EXPECT_EQ(entry["form"]["pwd"], "***");
  // One request gives one line, so a second read has to fail.
  EXPECT_FALSE(std::getline(file, line));
  std::filesystem::remove(path);
}

TEST(StandinStart, RefusesAddressesOffTheLoopback) {
  StandinOptions options;
  options.gateways = {{"0.0.0.0", 0}};
  Standin standin(options);
  EXPECT_THROW(standin.start(), std::invalid_argument);
}

TEST(StandinStart, DefaultGatewayListensOnPort7777) {
  StandinOptions options;
  // The port is fixed here, so a unique address keeps the test from meeting another process on
  // 7777.
  options.gateways = {{kiv::test::uniqueLoopbackAddress(), kGatewayPort}};
  Standin standin(options);
  standin.start();
  EXPECT_EQ(standin.gatewayPort(), 7777);
}

// ---------------------------------------------------------------------------------------
// HTTPS with a test certificate authority.

TEST(StandinTls, AccountApiServesHttpsThatCurlVerifiesWithTheTestCa) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("standin-tls-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = [&](const char* name) { return (dir / name).string(); };
  {
    std::ofstream extensions(file("ext.cnf"));
    // The URL names an IP address, and a client checks that against the certificate's alternative
    // names, so the common name would not be enough.
    extensions << "subjectAltName=IP:127.0.0.1\n";
  }
  // The steps depend on each other: the first makes the authority's key and certificate, the
  // second the server's key and request, and the third signs that request with the authority.
  const std::vector<std::vector<std::string>> steps{
      {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
       "-nodes", "-keyout", file("ca.key"), "-out", file("ca.pem"), "-days", "2", "-subj",
       "/CN=Standin Test CA"},
      {"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
       "-keyout", file("server.key"), "-out", file("server.csr"), "-subj", "/CN=127.0.0.1"},
      {"openssl", "x509", "-req", "-in", file("server.csr"), "-CA", file("ca.pem"), "-CAkey",
       file("ca.key"), "-CAcreateserial", "-out", file("server.pem"), "-days", "2", "-extfile",
       file("ext.cnf")}};
  for (const auto& step : steps) {
    const auto result = kiv::test::runProcess(step, 60s);
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }

  StandinOptions options;
  // Removes the default gateway, so the test does not need its fixed port.
  options.gateways.clear();
  options.tlsCertificateFile = file("server.pem");
  options.tlsKeyFile = file("server.key");
  options.gatewayEntries = kEntries;
  Standin standin(options);
  standin.start();
  ASSERT_TRUE(standin.accountApiUrl().starts_with("https://127.0.0.1:"));
  const auto url = standin.accountApiUrl() + "/api/get_continents_list";

  const auto trusted = kiv::test::runProcess(
      {"curl", "-sS", "--max-time", "20", "--cacert", file("ca.pem"), url}, 30s);
  EXPECT_EQ(trusted.exitCode, 0) << trusted.err;
  EXPECT_EQ(Json::parse(kiv::tavrosk::TkDecode(trusted.out, key()))["data"].size(),
            kEntries.size());

  // The same request without the authority's certificate must fail, which shows that the success
  // above came from real verification.
  const auto untrusted = kiv::test::runProcess({"curl", "-sS", "--max-time", "20", url}, 30s);
  EXPECT_NE(untrusted.exitCode, 0);
  std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------------------------------
// The program.

TEST(StandinProgram, PrintsItsPortsAndTakesConfigurationOverHttp) {
  const auto program = kiv::test::binPath("standin");
  // The program is a separate build target, so its absence skips the test instead of failing it.
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "build the standin target first";
  const auto gatewayHost = kiv::test::uniqueLoopbackAddress();
  // Port 0 in all three places leaves the choice to the system; the program reports the real ports
  // on its first output line.
  kiv::test::ChildProcess child({program, "--gateway", gatewayHost + ":0", "--account-api",
                                 "127.0.0.1:0", "--line-api", "127.0.0.1:0", "--account",
                                 "alice:secret", "--gateway-entry", "1,127.0.0.1,7000,US",
                                 "--threads", "2"});
  // Waits for the line break and not just for some output, because half a JSON line could not be
  // parsed.
  ASSERT_TRUE(kiv::test::waitFor([&] { return child.out().find('\n') != std::string::npos; }, 10s))
      << child.err();
  const auto ready = Json::parse(child.out().substr(0, child.out().find('\n')));
  EXPECT_EQ(ready["event"], "ready");
  EXPECT_EQ(ready["gateways"][0]["address"], gatewayHost);
  const auto accountPort = ready["account_api"]["port"].get<std::uint16_t>();

  const auto list = httpCall(accountPort, http::verb::get, "/api/get_continents_list");
  EXPECT_EQ(Json::parse(kiv::tavrosk::TkDecode(list.body, key()))["data"][0]["port"], "7000");

  httpCall(accountPort, http::verb::post, "/__standin/config",
           R"({"gateway_fault":{"mode":"greet_with_version_5"}})", "application/json");
  // Connects after the configuration has been answered, so the gateway already greets with version
  // 5.
  Connection client(gatewayHost, ready["gateways"][0]["port"].get<std::uint16_t>());
  client.send(greeting(9, {0, 2}));
  EXPECT_EQ(client.receive(2), (Bytes{5, 2}));

  child.kill(SIGTERM);
  // Exit code 0 means that the program handled SIGTERM and ended by itself within ten seconds.
  EXPECT_EQ(child.wait(10s), 0);
}

TEST(StandinProgram, RefusesANonLoopbackAddress) {
  const auto program = kiv::test::binPath("standin");
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "build the standin target first";
  const auto result = kiv::test::runProcess({program, "--gateway", "0.0.0.0:0"}, 10s);
  // The program must end by itself with code 2; one that had started serving would still be
  // running when the ten seconds are over.
  EXPECT_EQ(result.exitCode, 2);
}

}  // namespace
