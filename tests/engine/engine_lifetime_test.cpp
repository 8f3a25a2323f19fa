// The engine owns every connection it accepts: a reset leaves accepted
// connections relaying, destroying the engine ends them and leaves no
// descriptor of its open.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <cstdlib>
#include <memory>
#include <vector>

#include "Proxy/engine.h"
#include "support/engine_harness.h"
#include "support/http_call.h"
#include "support/ports.h"
#include "support/process.h"
#include "support/test_servers.h"

namespace kiv::test {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using engine::proxy::Engine;

constexpr int kClients = 3;

// A SOCKS5 client of a proxy port with a tunnel to `targetPort` open.
std::unique_ptr<tcp::socket> openTunnel(asio::io_context& io, int port, std::uint16_t targetPort) {
  auto socket = std::make_unique<tcp::socket>(io);
  socket->connect({asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(port)});
  const timeval limit{10, 0};  // a missing answer fails the test instead of hanging it
  ::setsockopt(socket->native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  asio::write(*socket, asio::buffer(bytes({5, 1, 0})));
  EXPECT_EQ(readExactly(*socket, 2), bytes({5, 0}));
  asio::write(*socket,
              asio::buffer(bytes({5, 1, 0, 1, 127, 0, 0, 1, targetPort >> 8, targetPort & 0xff})));
  EXPECT_EQ(readExactly(*socket, 10).size(), 10u);
  return socket;
}

// One request over an open tunnel; true when the origin answered.
bool exchange(tcp::socket& socket) {
  const std::string request = "GET /alive HTTP/1.1\r\nHost: x\r\n\r\n";
  boost::system::error_code ec;
  asio::write(socket, asio::buffer(request), ec);
  // The whole answer is read, so that the tunnel can carry another one.
  const std::string body = "origin GET /alive";
  const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body;
  return !ec && readExactly(socket, answer.size()) == answer;
}

// Reads what is left; true when the connection ended (rather than the read timing out).
bool endsWithoutTimeout(tcp::socket& socket) {
  char buffer[4096];
  boost::system::error_code ec;
  while (!ec) socket.read_some(asio::buffer(buffer), ec);
  return ec == asio::error::eof || ec == asio::error::connection_reset;
}

class EngineLifetime : public ::testing::Test {
 protected:
  EngineLifetime() {
    standin::StandinOptions options;
    options.accounts = {{"alice", "pw"}};
    standin_ = startProvider(std::move(options), uniqueLoopbackAddress());
  }

  engine::proxy::StartArguments startArguments() {
    apiPort = freeTcpPort();
    return {"alice", "pw", "device-1", 50000, 10, apiPort, 0, "127.0.0.1", 0, "", 0, 100, 3600};
  }

  std::uint16_t apiPort = 0;
  TestOrigin origin;

 private:
  std::unique_ptr<standin::Standin> standin_;
};

TEST_F(EngineLifetime, DestroyingTheEngineNotAResetEndsItsConnections) {
  const int port = freeTcpPort();
  asio::io_context io;
  asio::steady_timer reactorNow(io);  // the clients' own descriptors are not the engine's
  std::vector<std::unique_ptr<tcp::socket>> clients;
  std::shared_ptr<engine::TaskSet> portConnections;
  waitFor([] { return false; }, std::chrono::milliseconds(200));  // let the stand-in settle
  const int descriptorsBefore = openDescriptorCount();
  {
    auto engine = std::make_unique<Engine>();
    engine->start(startArguments());
    ASSERT_TRUE(waitFor([&] { return httpGet(apiPort, "/api/check_local").status == 200; }));
    const auto bound =
        postForm(apiPort, "/api/set_port_session", EngineHarness::bindingForm(port, "SN-OWNED"));
    ASSERT_EQ(nlohmann::json::parse(decipher(bound.body))["code"], 0);
    for (int i = 0; i < kClients; ++i) clients.push_back(openTunnel(io, port, origin.port()));
    portConnections = engine->state().tasks.portConnections(port);
    // A connection's handshake hands it to a relay task of its own and then
    // ends: until every handshake has ended, the set counts both.
    for (auto& client : clients) ASSERT_TRUE(exchange(*client)) << "each tunnel relays";
    ASSERT_TRUE(waitFor([&] {
      return portConnections->size() == static_cast<std::size_t>(kClients);
    })) << portConnections->size()
        << " tasks for " << kClients << " connections";

    engine->reset();
    EXPECT_EQ(portConnections->size(), static_cast<std::size_t>(kClients))
        << "a reset leaves accepted connections relaying";
    EXPECT_TRUE(exchange(*clients.front()));
  }
  EXPECT_EQ(portConnections->size(), 0u);
  for (auto& client : clients) {
    EXPECT_TRUE(endsWithoutTimeout(*client)) << "the engine closed the connection";
  }
  clients.clear();
  EXPECT_TRUE(waitFor([&] { return openDescriptorCount() <= descriptorsBefore; }))
      << openDescriptorCount() << " descriptors open, " << descriptorsBefore << " before";
}

}  // namespace
}  // namespace kiv::test
