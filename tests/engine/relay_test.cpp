// The two-way relay: half-closes pass through and no byte is lost.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/asio/write.hpp>

#include <thread>

#include "lib/utils/leakybuf.h"
#include "lib/utils/relay.h"
#include "support/test_servers.h"

namespace kiv::test {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// A connected pair of sockets: `near` on the relay's io_context, `far` blocking.
struct SocketPair {
  SocketPair(asio::io_context& relayIo, asio::io_context& blockingIo)
      : near(relayIo), far(blockingIo) {
    tcp::acceptor acceptor(blockingIo, {asio::ip::make_address("127.0.0.1"), 0});
    near.connect(acceptor.local_endpoint());
    acceptor.accept(far);
  }
  tcp::socket near;
  tcp::socket far;
};

class Relay : public ::testing::Test {
 protected:
  asio::io_context relayIo;
  asio::io_context blockingIo;
  SocketPair client{relayIo, blockingIo};    // far = the client program, near = the relay's side A
  SocketPair upstream{relayIo, blockingIo};  // far = the target, near = the relay's side B
  // Starts the relay; outcome() waits for its end.
  void run(engine::RelayOptions options = {}) {
    options.outcome = &outcome_;
    done_ = asio::co_spawn(
        relayIo,
        engine::ioBindV2(std::move(client.near), std::move(upstream.near), std::move(options)),
        asio::use_future);
    thread_ = std::thread([this] { relayIo.run(); });
  }
  const engine::RelayOutcome& outcome() {
    done_.get();
    return outcome_;
  }
  void TearDown() override {
    if (thread_.joinable()) thread_.join();
  }
  std::thread thread_;
  std::future<void> done_;
  engine::RelayOutcome outcome_;
};

TEST_F(Relay, AnswerAfterTheClientsHalfCloseStillArrives) {
  std::uint64_t fromUpstream = 0, toUpstream = 0;
  engine::RelayOptions options;
  options.initialAToB = "HEAD ";
  options.counting = [&](std::size_t fromB, std::size_t toB) {
    fromUpstream += fromB;
    toUpstream += toB;
  };
  run(std::move(options));
  const std::string request(100000, 'q');
  asio::write(client.far, asio::buffer(request));
  client.far.shutdown(tcp::socket::shutdown_send);
  // The target sees the whole request and then the end of it ...
  EXPECT_EQ(readAll(upstream.far), "HEAD " + request);
  // ... and answers afterwards; the answer reaches the client whole.
  const std::string answer(300000, 'a');
  asio::write(upstream.far, asio::buffer(answer));
  upstream.far.shutdown(tcp::socket::shutdown_send);
  EXPECT_EQ(readAll(client.far), answer);
  const auto result = outcome();
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.bytesAToB, request.size() + 5);
  EXPECT_EQ(result.bytesBToA, answer.size());
  EXPECT_EQ(toUpstream, request.size() + 5);
  EXPECT_EQ(fromUpstream, answer.size());
}

TEST_F(Relay, AResetClosesBothSides) {
  run();
  asio::write(client.far, asio::buffer(std::string("hello")));
  EXPECT_EQ(readExactly(upstream.far, 5), "hello");
  // The target vanishes with a reset.
  upstream.far.set_option(asio::socket_base::linger(true, 0));
  upstream.far.close();
  EXPECT_EQ(readAll(client.far), "") << "the client sees its side closed";
  EXPECT_NE(outcome().error, "");
}

TEST_F(Relay, TheRemainingDirectionMayNotIdleForeverAfterAHalfClose) {
  engine::RelayOptions options;
  options.halfCloseIdle = std::chrono::milliseconds(200);
  run(std::move(options));
  client.far.shutdown(tcp::socket::shutdown_send);
  EXPECT_EQ(readAll(upstream.far), "");  // the end reached the target
  // The target never answers nor closes: the relay gives up and closes both.
  EXPECT_EQ(readAll(client.far), "");
  EXPECT_EQ(outcome().error, "idle after half-close");
}

// Bytes that differ along the stream, so a lost, doubled or reordered chunk shows.
std::string pattern(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (char& c : bytes) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

TEST_F(Relay, BulkTransfersBothWaysArriveWholeAcrossAPause) {
  // Large enough for the relay to move them through its kernel pipe, with a
  // pause between two bursts so that a bulk stretch ends and a new one starts.
  constexpr std::size_t kBurst = 6 * 1024 * 1024;
  std::uint64_t fromUpstream = 0, toUpstream = 0;
  engine::RelayOptions options;
  options.counting = [&](std::size_t fromB, std::size_t toB) {
    fromUpstream += fromB;
    toUpstream += toB;
  };
  run(std::move(options));
  const std::string up = pattern(2 * kBurst, 1), down = pattern(2 * kBurst, 2);
  std::string receivedUp, receivedDown;
  std::thread upstreamReader([&] { receivedUp = readAll(upstream.far, 4 * kBurst); });
  std::thread clientReader([&] { receivedDown = readAll(client.far, 4 * kBurst); });
  std::thread upstreamWriter([&] {
    asio::write(upstream.far, asio::buffer(down.data(), kBurst));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    asio::write(upstream.far, asio::buffer(down.data() + kBurst, kBurst));
    upstream.far.shutdown(tcp::socket::shutdown_send);
  });
  asio::write(client.far, asio::buffer(up.data(), kBurst));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  asio::write(client.far, asio::buffer(up.data() + kBurst, kBurst));
  client.far.shutdown(tcp::socket::shutdown_send);
  upstreamWriter.join();
  upstreamReader.join();
  clientReader.join();

  EXPECT_TRUE(receivedUp == up) << "client to target: " << receivedUp.size() << " of " << up.size()
                                << " bytes";
  EXPECT_TRUE(receivedDown == down)
      << "target to client: " << receivedDown.size() << " of " << down.size();
  const auto result = outcome();
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.bytesAToB, up.size());
  EXPECT_EQ(result.bytesBToA, down.size());
  EXPECT_EQ(toUpstream, up.size());
  EXPECT_EQ(fromUpstream, down.size());
}

TEST(LeakyBuf, KeepsOnlyBuffersOfItsSize) {
  engine::LeakyBuf pool;
  auto buffer = pool.Get();
  pool.Put(std::move(buffer));
  EXPECT_EQ(pool.freeCount(), 1u);
  try {
    pool.Put(std::make_unique<char[]>(1024), 1024);
    FAIL() << "a 1024-byte buffer was taken";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "invalid buffer size that's put into leaky buffer");
  }
}

}  // namespace
}  // namespace kiv::test
