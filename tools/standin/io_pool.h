#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "asio_common.h"

namespace kiv::standin {

// One io_context per thread. Accepted connections are spread over the contexts round
// robin, and each connection then lives on a single thread, so its two relay directions
// never need a lock or a strand.
class IoPool {
 public:
  // `threads` 0 means one per hardware thread.
  explicit IoPool(std::size_t threads);
  ~IoPool();
  IoPool(const IoPool&) = delete;
  IoPool& operator=(const IoPool&) = delete;

  std::size_t size() const { return contexts_.size(); }
  asio::io_context& first() { return *contexts_.front(); }
  // The context for the next connection.
  asio::io_context& next();

  void start();
  // Lets every context run out of work and waits for its thread. The owners of the work
  // (the task sets) must have been cancelled first, or this waits for them to end.
  void join();

 private:
  using WorkGuard = asio::executor_work_guard<asio::io_context::executor_type>;

  std::vector<std::unique_ptr<asio::io_context>> contexts_;
  std::vector<WorkGuard> guards_;
  std::vector<std::thread> threads_;
  std::atomic<std::size_t> next_{0};
};

}  // namespace kiv::standin
