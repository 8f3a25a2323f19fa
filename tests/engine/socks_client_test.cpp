// The gateway SOCKS client against scripted gateways: the exact bytes it
// sends and the exact error texts it gives.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "socks/client.h"
#include "support/test_servers.h"

namespace kiv::test {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using engine::socks::Dialer;
using engine::socks::NewSocks5;
using engine::socks::UsernamePassword;

// A gateway that records what the client sent and answers from a script:
// each step reads `expect` bytes (recorded), then writes `answer`.
struct Step {
  // If fewer bytes arrive because the client closed, the script ends there and `answer` is not
  // sent.
  std::size_t expect;
  std::string answer;
  bool inPieces = false;  // the answer's bytes are written one at a time, apart
};

// The script runs inside the server's handler while the test dials from its own thread, so what
// was recorded is shared between the two and goes through `lock_`.
class ScriptedGateway {
 public:
  // The handler holds its own copy of the steps, because it goes on using them after the
  // constructor's argument is gone.
  explicit ScriptedGateway(std::vector<Step> steps)
      : server_([this, steps](tcp::socket& socket) {
          for (const auto& step : steps) {
            const std::string got = readExactly(socket, step.expect);
            {
              // The inner block releases the lock before the answer is written, so received() need
              // not wait through the writes and pauses.
              std::lock_guard guard(lock_);
              // Recorded before the length check, so a request cut short is visible too, and
              // before the answer, so a client that has the answer finds its request already in
              // the record.
              received_ += got;
            }
            if (got.size() < step.expect) return;
            if (step.inPieces) {
              for (char byte : step.answer) {
                asio::write(socket, asio::buffer(&byte, 1));
                // The pause makes it likely that each byte reaches the client in a read of its
                // own; without it TCP could deliver several together.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
            } else if (!step.answer.empty()) {
              asio::write(socket, asio::buffer(step.answer));
            }
          }
          readAll(socket, 1);  // hold the connection until the client closes it
        }) {}
  std::string address() const { return "127.0.0.1:" + std::to_string(server_.port()); }
  std::string received() {
    std::lock_guard guard(lock_);
    return received_;
  }

 private:
  std::mutex lock_;
  std::string received_;
  // Declared last on purpose: members are built in order and destroyed in reverse, so the lock and
  // the record exist before the handler can run and outlast the server.
  ScriptedServer server_;
};

// Runs one dial on a private io_context; the connection is closed before the
// io_context goes, and only the outcome is kept.
engine::Status dial(const Dialer& dialer, const std::string& target, const std::string& network = "tcp") {
  asio::io_context io;
  engine::DescriptorLease descriptor;
  auto future = asio::co_spawn(io, engine::socks::Dial(dialer, network, target, descriptor),
                               asio::use_future);
  // Returns once the coroutine has finished, so the get() below finds its result ready. Running
  // the io_context on this thread makes the dial a plain blocking call for the tests.
  io.run();
  auto connection = future.get();
  if (!connection) return engine::Error{connection.error()};
  connection.value().close();
  return {};
}

// The greeting of SOCKS5 with 9 as its version byte: two methods follow, 0 for no authentication
// and 2 for user name and password.
const std::string kMethodsWithPassword = bytes({9, 2, 0, 2});
// The sub-negotiation has a version of its own, 1, followed by status 0 for success.
const std::string kAuthOk = bytes({1, 0});
// Version, reply code 0, reserved byte and address type 1, then four address bytes and two port
// bytes: ten in all.
const std::string kReplyOk = bytes({9, 0, 0, 1, 0, 0, 0, 0, 0, 0});

TEST(GatewayClient, SendsTheVersionNineGreetingCredentialsAndRequest) {
  struct Case {
    const char* name;
    std::string target;
    std::string request;
  };
  // Ports go high byte first: 443 is 1, 0xBB, since 256 + 187 = 443. The host name carries its
  // length, 11, ahead of its text, and an IPv4 address in IPv6 form is sent as type 1 with four
  // bytes, not as type 4 with sixteen.
  const Case cases[] = {
      {"host name", "example.com:80", bytes({9, 1, 0, 3, 11}) + "example.com" + bytes({0, 0x50})},
      {"IPv4", "10.1.2.3:443", bytes({9, 1, 0, 1, 10, 1, 2, 3, 1, 0xBB})},
      {"IPv6", "[::1]:80", bytes({9, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0x50})},
      {"IPv4 in IPv6 form", "[::ffff:10.1.2.3]:80", bytes({9, 1, 0, 1, 10, 1, 2, 3, 0, 0x50})},
  };
  for (const auto& c : cases) {
    // The steps follow the exchange: 4 bytes of greeting, 5 of credentials (version, length 1,
    // `u`, length 1, `p`), then the request, whose length varies with the target from 10 bytes for
    // IPv4 to 22 for IPv6.
    ScriptedGateway gateway({{4, bytes({9, 2})}, {5, kAuthOk}, {c.request.size(), kReplyOk}});
    auto connection = dial(NewSocks5("tcp", gateway.address(), UsernamePassword{"u", "p"}), c.target);
    ASSERT_TRUE(connection) << c.name << ": " << connection.error();
    EXPECT_EQ(gateway.received(), kMethodsWithPassword + bytes({1, 1, 'u', 1, 'p'}) + c.request) << c.name;
  }
}

TEST(GatewayClient, WithoutCredentialsOffersNoAuthenticationOnly) {
  // With no credentials the greeting offers one method and is 3 bytes long. The gateway picks 0,
  // so the 10-byte request follows at once, with no sub-negotiation between.
  ScriptedGateway gateway({{3, bytes({9, 0})}, {10, kReplyOk}});
  ASSERT_TRUE(dial(NewSocks5("tcp", gateway.address(), std::nullopt), "10.1.2.3:443"));
  EXPECT_EQ(gateway.received().substr(0, 3), bytes({9, 1, 0}));
}

// The handshake on a connection of the test's own; gives the address the
// gateway says it bound.
engine::Result<engine::socks::Addr> handshakeWith(ScriptedGateway& gateway) {
  asio::io_context io;
  tcp::socket socket(io);
  // The port is what follows the last colon of the gateway's address.
  const auto split = gateway.address().rfind(':');
  socket.connect({asio::ip::make_address("127.0.0.1"),
                  static_cast<std::uint16_t>(std::stoi(gateway.address().substr(split + 1)))});
  auto dialer = NewSocks5("tcp", gateway.address(), UsernamePassword{"u", "p"});
  // The socket is already connected, so only the handshake runs. The dialer and socket are locals
  // that stay alive until io.run() has returned, which the suspended coroutine may depend on.
  auto future = asio::co_spawn(io, engine::socks::DialWithConn(dialer, socket, "tcp", "10.1.2.3:443"),
                               asio::use_future);
  io.run();
  return future.get();
}

// The reply for a host name has a length byte, here 2, so it takes 9 bytes, one less than an IPv4
// reply. A client that waited for a fixed ten would hang. The port is 4 * 256 + 0x38 = 1080.
TEST(GatewayClient, ReadsTheBoundAddressOfEveryType) {
  // A bound host name of two letters and port 1080.
  ScriptedGateway gateway({{4, bytes({9, 2})}, {5, kAuthOk}, {10, bytes({9, 0, 0, 3, 2, 'g', 'w', 4, 0x38})}});
  auto bound = handshakeWith(gateway);
  ASSERT_TRUE(bound) << bound.error();
  EXPECT_EQ(bound.value().String(), "gw:1080");
}

// Answers that arrive a byte at a time are each read whole, whatever part of
// them came with the first read.
TEST(GatewayClient, AnswersThatComeInPiecesAreReadWhole) {
  struct Case {
    const char* name;
    std::string reply;
    std::string bound;
  };
  // The three types give replies of 10, 9 and 22 bytes, so the client has to work out from the
  // type, and for a name also from its length byte, how much is still to come. The IPv4 port is
  // 0x1F * 256 + 0x90 = 8080.
  const Case cases[] = {
      {"IPv4", bytes({9, 0, 0, 1, 10, 9, 8, 7, 0x1F, 0x90}), "10.9.8.7:8080"},
      {"host name", bytes({9, 0, 0, 3, 2, 'g', 'w', 4, 0x38}), "gw:1080"},
      {"IPv6", bytes({9, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0x50}), "[::2]:80"},
  };
  for (const auto& c : cases) {
    // All three answers are split, so the method choice and the authentication status have to
    // survive partial reads as well as the reply.
    ScriptedGateway gateway({{4, bytes({9, 2}), true}, {5, kAuthOk, true}, {10, c.reply, true}});
    auto bound = handshakeWith(gateway);
    ASSERT_TRUE(bound) << c.name << ": " << bound.error();
    EXPECT_EQ(bound.value().String(), c.bound) << c.name;
  }
}

TEST(GatewayClient, FailuresCarryTheirExactTexts) {
  struct Case {
    const char* name;
    std::vector<Step> script;
    std::string user, password, target;
    std::string reason;  // after "socks connect tcp GW->TARGET: "
  };
  // Each script stops at the answer that causes the failure. The failing replies hold just their
  // first four bytes, so the client has to judge version, code, reserved byte and address type
  // without waiting for an address that never comes. The last two cases fail on the client's own
  // check: a length byte can't hold 256, and an empty password is refused as well.
  const Case cases[] = {
      {"standard version in the method choice", {{4, bytes({5, 0})}}, "u", "p", "10.1.2.3:443",
       "unexpected protocol version 5"},
      {"no acceptable methods", {{4, bytes({9, 0xFF})}}, "u", "p", "10.1.2.3:443",
       "no acceptable authentication methods"},
      {"credentials refused", {{4, bytes({9, 2})}, {5, bytes({1, 1})}}, "u", "p", "10.1.2.3:443",
       "username/password authentication failed"},
      {"wrong sub-negotiation version", {{4, bytes({9, 2})}, {5, bytes({2, 0})}}, "u", "p", "10.1.2.3:443",
       "invalid username/password version"},
      {"unsupported method", {{4, bytes({9, 3})}}, "u", "p", "10.1.2.3:443",
       "unsupported authentication method 3"},
      {"connection refused", {{4, bytes({9, 2})}, {5, kAuthOk}, {10, bytes({9, 5, 0, 1})}}, "u", "p",
       "10.1.2.3:443", "unknown error connection refused"},
      {"unknown reply code", {{4, bytes({9, 2})}, {5, kAuthOk}, {10, bytes({9, 9, 0, 1})}}, "u", "p",
       "10.1.2.3:443", "unknown error unknown code: 9"},
      {"reserved byte", {{4, bytes({9, 2})}, {5, kAuthOk}, {10, bytes({9, 0, 1, 1})}}, "u", "p",
       "10.1.2.3:443", "non-zero reserved field"},
      {"address type", {{4, bytes({9, 2})}, {5, kAuthOk}, {10, bytes({9, 0, 0, 7})}}, "u", "p",
       "10.1.2.3:443", "unknown address type 7"},
      {"reply in version 5", {{4, bytes({9, 2})}, {5, kAuthOk}, {10, bytes({5, 0, 0, 1})}}, "u", "p",
       "10.1.2.3:443", "unexpected protocol version 5"},
      {"empty password", {{4, bytes({9, 2})}}, "u", "", "10.1.2.3:443", "invalid username/password"},
      {"user name of 256 bytes", {{4, bytes({9, 2})}}, std::string(256, 'u'), "p", "10.1.2.3:443",
       "invalid username/password"},
  };
  for (const auto& c : cases) {
    ScriptedGateway gateway(c.script);
    auto connection = dial(NewSocks5("tcp", gateway.address(), UsernamePassword{c.user, c.password}), c.target);
    ASSERT_FALSE(connection) << c.name;
    // The whole text is compared, including both addresses, so a change of wording anywhere in the
    // prefix fails every case.
    EXPECT_EQ(connection.error(), "socks connect tcp " + gateway.address() + "->" + c.target + ": " + c.reason)
        << c.name;
    if (c.reason == "invalid username/password") {
      EXPECT_EQ(gateway.received(), kMethodsWithPassword) << c.name << ": nothing of the sub-negotiation is sent";
    }
  }
}

TEST(GatewayClient, TargetChecksLeaveTheAddressesOutWhenTheTargetCantBeSplit) {
  ScriptedGateway gateway({{4, bytes({9, 2})}, {5, kAuthOk}});
  const auto dialer = NewSocks5("tcp", gateway.address(), UsernamePassword{"u", "p"});
  struct Case {
    const char* name;
    std::string network, target, error;
  };
  // Ports 0 and 70000 lie outside 1 to 65535, and their errors name neither address. The udp
  // target splits well, so its error carries both, and the network's name replaces tcp in the
  // prefix.
  const Case cases[] = {
      {"port 0", "tcp", "10.1.2.3:0", "socks connect tcp: port number out of range 0"},
      {"port 70000", "tcp", "10.1.2.3:70000", "socks connect tcp: port number out of range 70000"},
      {"udp", "udp", "10.1.2.3:80", "socks connect udp " + gateway.address() + "->10.1.2.3:80: network not implemented"},
  };
  for (const auto& c : cases) {
    auto connection = dial(dialer, c.target, c.network);
    ASSERT_FALSE(connection) << c.name;
    EXPECT_EQ(connection.error(), c.error) << c.name;
  }
  EXPECT_EQ(engine::socks::commandText(2), "socks bind");
  // A command without a name of its own is shown by its number.
  EXPECT_EQ(engine::socks::commandText(7), "socks 7");
}

TEST(GatewayClient, AGatewayThatClosesFailsTheDial) {
  ScriptedServer closes([](tcp::socket& socket) {
    // The greeting is read before closing, because closing a TCP socket with unread input can send
    // a reset, and the client would then see another error than the end of the stream.
    readExactly(socket, 4);
    socket.close();
  });
  const std::string address = "127.0.0.1:" + std::to_string(closes.port());
  auto connection = dial(NewSocks5("tcp", address, UsernamePassword{"u", "p"}), "10.1.2.3:443");
  ASSERT_FALSE(connection);
  EXPECT_EQ(connection.error(), "socks connect tcp " + address + "->10.1.2.3:443: EOF");
}

TEST(GatewayClient, AGatewayThatClosesInsideAnAnswerFailsTheDial) {
  ScriptedServer closes([](tcp::socket& socket) {
    readExactly(socket, 4);
    // One byte of the two-byte method choice. An end after part of an answer gives "unexpected
    // EOF", while an end before its first byte gives plain "EOF".
    asio::write(socket, asio::buffer(bytes({9})));
    socket.close();
  });
  const std::string address = "127.0.0.1:" + std::to_string(closes.port());
  auto connection = dial(NewSocks5("tcp", address, UsernamePassword{"u", "p"}), "10.1.2.3:443");
  ASSERT_FALSE(connection);
  EXPECT_EQ(connection.error(), "socks connect tcp " + address + "->10.1.2.3:443: unexpected EOF");
}

TEST(GatewayClient, AStalledGatewayIsGivenUpAtTheDeadline) {
  ScriptedGateway gateway({{4, ""}, {1, ""}});  // reads the greeting and never answers
  auto dialer = NewSocks5("tcp", gateway.address(), UsernamePassword{"u", "p"});
  // Covers a gateway that stays connected but silent: no close and no error would end the wait, so
  // only this limit does. Once the client gives up and closes, the gateway's second read comes
  // back short and its script ends.
  dialer.deadline = std::chrono::milliseconds(200);
  auto connection = dial(dialer, "10.1.2.3:443");
  ASSERT_FALSE(connection);
  EXPECT_EQ(connection.error(), "socks connect tcp " + gateway.address() + "->10.1.2.3:443: i/o timeout");
}

}  // namespace
}  // namespace kiv::test
