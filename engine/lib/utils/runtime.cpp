#include "lib/utils/runtime.h"

#include <openssl/crypto.h>
#include <openssl/ssl.h>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <cstdlib>
#include <future>

#include "lib/utils/log.h"

namespace kiv::engine {
namespace {

std::size_t loopCountFromMachine() {
  if (const char* configured = std::getenv("KIV_ENGINE_THREADS")) {
    const int n = std::atoi(configured);
    if (n >= 1 && n <= 64) return static_cast<std::size_t>(n);
  }
  // A loop per core: on a machine whose cores are shared with the clients
  // and the gateway, the scheduler gives each runnable thread its share, so
  // fewer loops than cores leave the engine short of CPU exactly when it is
  // busiest. An idle loop costs nothing but its stack.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return std::clamp<std::size_t>(cores, 1, 16);
}

}  // namespace

namespace {
std::atomic<Runtime*> currentRuntime{nullptr};
}  // namespace

Runtime& Runtime::instance() { return *currentRuntime.load(); }

Runtime* Runtime::current() { return currentRuntime.load(); }

Runtime::Runtime() {
  // Load OpenSSL's configuration here, once, rather than inside the first
  // request that happens to hash or dial TLS on a loop thread.
  OPENSSL_init_ssl(OPENSSL_INIT_LOAD_CONFIG, nullptr);
  const std::size_t count = loopCountFromMachine();
  for (std::size_t i = 0; i < count; ++i) {
    loops_.push_back(std::make_unique<boost::asio::io_context>(1));
    guards_.push_back(boost::asio::make_work_guard(*loops_.back()));
    // Create the loop's reactor now rather than with its first connection, so
    // that the engine's descriptors stay steady once it runs.
    boost::asio::steady_timer warmUp(*loops_.back());
  }
  std::promise<std::thread::id> controlId;
  auto controlIdReady = controlId.get_future();
  for (std::size_t i = 0; i < count; ++i) {
    threads_.emplace_back([this, i, &controlId] {
      if (i == 0) controlId.set_value(std::this_thread::get_id());
      for (;;) {
        try {
          loops_[i]->run();
          return;
        } catch (const std::exception& e) {
          // A task that escapes with an exception must not take the engine down.
          logf("engine loop recovered: {}", e.what());
        }
      }
    });
  }
  controlThread_ = controlIdReady.get();
  Runtime* none = nullptr;
  currentRuntime.compare_exchange_strong(none, this);
}

boost::asio::io_context& Runtime::nextLoop() {
  return *loops_[next_.fetch_add(1, std::memory_order_relaxed) % loops_.size()];
}

Runtime::HandshakeMark Runtime::markHandshake() {
  if (!inControlLoop()) return {};
  controlHandshakes_.fetch_add(1, std::memory_order_relaxed);
  return HandshakeMark(&controlHandshakes_);
}

boost::asio::io_context& Runtime::connectionLoop() {
  if (loops_.size() == 1 || controlHandshakes_.load(std::memory_order_relaxed) == 0) {
    return control();
  }
  // The control loop accepts every connection and has a handshake of its
  // own: the others take the rest in turn.
  return *loops_[1 + next_.fetch_add(1, std::memory_order_relaxed) % (loops_.size() - 1)];
}

void Runtime::runOnControlAndWait(const std::function<void()>& task) {
  if (inControlLoop()) {
    task();
    return;
  }
  std::promise<void> done;
  auto finished = done.get_future();
  boost::asio::post(control(), [&] {
    try {
      task();
    } catch (...) {
      done.set_exception(std::current_exception());
      return;
    }
    done.set_value();
  });
  finished.get();
}

void Runtime::shutdown() {
  guards_.clear();
  for (auto& loop : loops_) loop->stop();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  threads_.clear();
}

Runtime::~Runtime() {
  Runtime* self = this;
  currentRuntime.compare_exchange_strong(self, nullptr);
  shutdown();
  // Destroying the loops destroys the tasks still queued on them, which closes
  // their sockets; the loops go in reverse order so the control loop is last.
  while (!loops_.empty()) loops_.pop_back();
}

}  // namespace kiv::engine
