#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace kiv::engine {

// The engine's event loops: a small pool of single-threaded io_contexts that
// lives as long as its engine. Loop 0 is the control loop: the control API,
// every port listener, the session and listener changes, the refresher and
// the report socket run there, so closing a listener never races its accept
// loop. Accepted proxy connections are spread over all loops; each connection
// stays on one loop, so it needs no strand.
class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The loops of the engine that exists now.
  static Runtime& instance();

  boost::asio::io_context& control() { return *loops_[0]; }
  // The loop that serves the next accepted connection (round robin).
  boost::asio::io_context& nextLoop();
  std::size_t loopCount() const { return loops_.size(); }

  bool inControlLoop() const { return std::this_thread::get_id() == controlThread_; }
  // Runs `task` on the control loop and waits for it; runs it at once when
  // called from the control loop itself.
  void runOnControlAndWait(const std::function<void()>& task);

  // Stops every loop and joins its thread (the engine's end).
  void shutdown();

 private:
  using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;
  std::vector<std::unique_ptr<boost::asio::io_context>> loops_;
  std::vector<WorkGuard> guards_;
  std::vector<std::thread> threads_;
  std::thread::id controlThread_;
  std::atomic<std::size_t> next_{0};
};

}  // namespace kiv::engine
