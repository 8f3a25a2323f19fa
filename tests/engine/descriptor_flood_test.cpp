// A flood of connections against the engine in a process of its own, held to
// a desktop's usual limit of 1,024 descriptors: the engine never holds more
// than the limit less the window's reserve, what it relayed before goes on,
// its control API answers, and the port serves again once the flood is over.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "support/engine_harness.h"
#include "support/http_call.h"
#include "support/ports.h"
#include "support/process.h"
#include "support/test_servers.h"

namespace kiv::test {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// The engine runs with soft and hard limit kLimit; at that limit it leaves
// kWindowReserve descriptors to the window (a sixteenth of the limit, at
// least 256), which it must never take whatever the flood.
constexpr int kLimit = 1024;
constexpr int kWindowReserve = 256;
constexpr int kEngineMost = kLimit - kWindowReserve;
// The engine's default cap on proxy handshakes under way.
constexpr int kHandshakeCap = 256;

const tcp::endpoint kLoopback(asio::ip::make_address("127.0.0.1"), 0);

tcp::endpoint loopbackPort(std::uint16_t port) { return {kLoopback.address(), port}; }

// The flood's clients and the stand-in that carries them live in this process.
bool raiseOwnDescriptorLimit(rlim_t wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur >= wanted) return true;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) return false;
  limit.rlim_cur = wanted;
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// Counts a process's descriptors from its own table, as often as it can,
// until destroyed; keeps the most it saw.
class DescriptorWatch {
 public:
  explicit DescriptorWatch(pid_t pid)
      : thread_([this, pid] {
          while (!stop_) {
            most_ = std::max(most_.load(), openDescriptorCount(pid));
            std::this_thread::sleep_for(1ms);
          }
        }) {}
  ~DescriptorWatch() { stopNow(); }
  // The most seen, once the watch has stopped.
  int most() {
    stopNow();
    return most_;
  }

 private:
  void stopNow() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::atomic<bool> stop_{false};
  std::atomic<int> most_{0};
  std::thread thread_;
};

// The SOCKS5 request for a target on 127.0.0.1.
std::string connectRequest(std::uint16_t targetPort) {
  return bytes({5, 1, 0, 1, 127, 0, 0, 1, targetPort >> 8, targetPort & 0xff});
}

const std::string kSucceeded = bytes({5, 0, 0, 1, 0, 0, 0, 0, 0, 0});
const std::string kRequest = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
// The small origin's answer to kRequest.
const std::string kAnswer =
    "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 12\r\n\r\norigin GET /";

// A client relayed through the proxy port to an origin, kept open.
class Tunnel {
 public:
  Tunnel(std::uint16_t port, std::uint16_t originPort) : client_(port) {
    client_.send(bytes({5, 1, 0}));
    established_ = client_.read(2) == bytes({5, 0});
    client_.send(connectRequest(originPort));
    established_ = established_ && client_.read(10) == kSucceeded;
  }
  bool established() const { return established_; }
  // One request over the tunnel, answered whole.
  bool carries() {
    client_.send(kRequest);
    return client_.read(kAnswer.size()) == kAnswer;
  }

 private:
  RawClient client_;
  bool established_ = false;
};

// Clients that each relay a large answer through the proxy port and then
// hold their connection until released; those the engine has no room for
// are closed by it.
class RelayFlood {
 public:
  RelayFlood(std::uint16_t port, std::uint16_t originPort, std::size_t bodySize, int count) {
    for (int i = 0; i < count; ++i) {
      clients_.emplace_back([this, port, originPort, bodySize] {
        tcp::socket socket(io_);
        const bool relayed = relay(socket, port, originPort, bodySize);
        std::unique_lock guard(lock_);
        ++(relayed ? relayed_ : closed_);
        changed_.notify_all();
        changed_.wait(guard, [&] { return released_; });
      });
    }
  }
  ~RelayFlood() {
    release();
    for (auto& client : clients_) client.join();
  }
  // Waits until every client has relayed its answer or been closed.
  void settle() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return relayed_ + closed_ == static_cast<int>(clients_.size()); });
  }
  int relayed() {
    std::lock_guard guard(lock_);
    return relayed_;
  }
  int closed() {
    std::lock_guard guard(lock_);
    return closed_;
  }
  // Lets every client close its connection.
  void release() {
    std::lock_guard guard(lock_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  static bool relay(tcp::socket& socket, std::uint16_t port, std::uint16_t originPort,
                    std::size_t bodySize) {
    boost::system::error_code ec;
    socket.connect(loopbackPort(port), ec);
    if (ec) return false;
    const timeval limit{30, 0};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    asio::write(socket, asio::buffer(bytes({5, 1, 0})), ec);
    if (readExactly(socket, 2) != bytes({5, 0})) return false;
    asio::write(socket, asio::buffer(connectRequest(originPort)), ec);
    if (readExactly(socket, 10) != kSucceeded) return false;
    asio::write(socket, asio::buffer(kRequest), ec);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                             std::to_string(bodySize) + "\r\n\r\n";
    return readExactly(socket, head.size() + bodySize).size() == head.size() + bodySize;
  }

  asio::io_context io_;  // blocking sockets only
  std::mutex lock_;
  std::condition_variable changed_;
  int relayed_ = 0;
  int closed_ = 0;
  bool released_ = false;
  std::vector<std::thread> clients_;
};

// Connections to a port that send `sent` (maybe nothing) and then wait;
// the engine may close them meanwhile.
std::vector<std::unique_ptr<tcp::socket>> holdConnections(asio::io_context& io, std::uint16_t port,
                                                          int count, const std::string& sent) {
  std::vector<std::unique_ptr<tcp::socket>> held;
  for (int i = 0; i < count; ++i) {
    auto socket = std::make_unique<tcp::socket>(io);
    boost::system::error_code ec;
    socket->connect(loopbackPort(port), ec);
    if (!ec && !sent.empty()) asio::write(*socket, asio::buffer(sent), ec);
    held.push_back(std::move(socket));
  }
  return held;
}

// The engine in a process of its own under the limit, against the stand-in,
// with one port bound to a line.
class Flood : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!raiseOwnDescriptorLimit(8192)) {
      GTEST_SKIP() << "this process may not open the 8,192 descriptors a flood needs";
    }
    standin::StandinOptions options;
    options.accounts = {{"alice", "pw"}};
    standin_ = startProvider(std::move(options), uniqueLoopbackAddress());
    apiPort_ = freeTcpPort();
    port_ = freeTcpPort();
    const std::string nofile = "--nofile=" + std::to_string(kLimit) + ":" + std::to_string(kLimit);
    std::vector<std::string> command = engineRunnerCommand(apiPort_, port_, 1);
    command.insert(command.begin(), {"prlimit", nofile, "--"});
    command.insert(command.end(), {"--ip-balance", "100", "--effective-time", "3600"});
    runner_ = std::make_unique<ChildProcess>(command);
    ASSERT_TRUE(waitFor([&] { return controlAnswers(); }, 20s)) << runner_->err();
    const auto bound =
        postForm(apiPort_, "/api/set_port_session", EngineHarness::bindingForm(port_, "SN-FLOOD"));
    ASSERT_EQ(nlohmann::json::parse(decipher(bound.body), nullptr, false)["code"], 0) << bound.body;
  }

  void TearDown() override {
    if (runner_) {
      EXPECT_TRUE(runner_->running()) << runner_->err();
    }
    runner_.reset();
    if (standin_) standin_->stop();
  }

  bool controlAnswers() { return httpGet(apiPort_, "/api/check_local").status == 200; }

  // A new client is relayed to the origin and answered.
  bool servesANewClient() { return Tunnel(port_, origin_.port()).carries(); }

  std::unique_ptr<standin::Standin> standin_;
  std::unique_ptr<ChildProcess> runner_;
  TestOrigin origin_;
  std::uint16_t apiPort_ = 0;
  std::uint16_t port_ = 0;
};

TEST_F(Flood, IdleConnectionsPastTheLimit) {
  Tunnel before(port_, origin_.port());
  ASSERT_TRUE(before.established());
  DescriptorWatch watch(runner_->pid());
  asio::io_context io;
  auto idle = holdConnections(io, port_, kLimit + 76, "");
  // The engine has taken what it lets such a flood hold.
  EXPECT_TRUE(waitFor([&] { return openDescriptorCount(runner_->pid()) > kHandshakeCap; }, 30s));
  EXPECT_TRUE(before.carries());
  EXPECT_TRUE(controlAnswers());
  idle.clear();
  EXPECT_LE(watch.most(), kEngineMost);
  EXPECT_TRUE(waitFor([&] { return servesANewClient(); }, 30s));
}

TEST_F(Flood, RelayedBulkConnectionsPastTheBudget) {
  // Answers large enough for the relay to move through its kernel pipes.
  constexpr std::size_t kBody = 1 << 20;
  TestOrigin bulk("127.0.0.1", std::string(kBody, 'b'));
  Tunnel before(port_, origin_.port());
  ASSERT_TRUE(before.established());
  DescriptorWatch watch(runner_->pid());
  {
    // Two descriptors each in the engine: past the limit.
    RelayFlood flood(port_, bulk.port(), kBody, kLimit / 2 + 76);
    flood.settle();
    EXPECT_GT(flood.relayed(), 0);
    EXPECT_GT(flood.closed(), 0) << "the flood went past what the engine may hold";
    EXPECT_TRUE(before.carries());
    EXPECT_TRUE(controlAnswers());
  }
  EXPECT_LE(watch.most(), kEngineMost);
  EXPECT_TRUE(waitFor([&] { return servesANewClient(); }, 30s));
}

TEST_F(Flood, ControlApiAnswersWhileHalfSentRequestsHoldItsSlots) {
  DescriptorWatch watch(runner_->pid());
  asio::io_context io;
  const auto halfSent = holdConnections(io, apiPort_, 300, "GET /api/check_lo");
  EXPECT_TRUE(controlAnswers());
  EXPECT_LE(watch.most(), kEngineMost);
}

}  // namespace
}  // namespace kiv::test
