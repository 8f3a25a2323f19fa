#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "lib/utils/descriptor_budget.h"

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
  // The same; none when no engine exists.
  static Runtime* current();

  boost::asio::io_context& control() { return *loops_[0]; }
  // The loop that serves the next accepted connection (round robin).
  boost::asio::io_context& nextLoop();

  // A proxy handshake under way on the control loop, counted for as long as
  // the mark lives (a handshake on another loop is not counted).
  class HandshakeMark {
   public:
    HandshakeMark() = default;
    explicit HandshakeMark(std::atomic<int>* count) : count_(count) {}
    HandshakeMark(HandshakeMark&& other) noexcept : count_(std::exchange(other.count_, nullptr)) {}
    HandshakeMark& operator=(HandshakeMark&&) = delete;
    ~HandshakeMark() {
      if (count_ != nullptr) count_->fetch_sub(1, std::memory_order_relaxed);
    }

   private:
    std::atomic<int>* count_ = nullptr;
  };
  // Marks the calling task's handshake (see connectionLoop).
  HandshakeMark markHandshake();
  // The loop that serves the next accepted proxy connection. The control
  // loop, which accepts, serves it itself while it has no other handshake
  // under way: a connection then wakes one thread instead of two and is not
  // handed from one thread to another. Otherwise the next of the other loops.
  boost::asio::io_context& connectionLoop();
  std::size_t loopCount() const { return loops_.size(); }

  // What the engine's connections, pipes and listeners may hold of the
  // process's descriptors.
  DescriptorBudget& descriptors() { return descriptors_; }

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
  std::atomic<int> controlHandshakes_{0};
  // The loops go in the destructor's body, before this: what the tasks left
  // on them held is given back to it.
  DescriptorBudget descriptors_;
};

}  // namespace kiv::engine
