/*
 * Runs one io_context per thread; work guards keep idle contexts running until join drops them.
 */
#include "io_pool.h"

namespace kiv::standin {

IoPool::IoPool(std::size_t threads) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  for (std::size_t i = 0; i < threads; ++i) {
    // Each context is run by exactly one thread.
    contexts_.push_back(std::make_unique<asio::io_context>(1));
    guards_.emplace_back(contexts_.back()->get_executor());
  }
}

IoPool::~IoPool() { join(); }

asio::io_context& IoPool::next() {
  // Relaxed order is enough, as the counter orders no other data; with three contexts, calls give
  // 0, 1, 2, 0.
  return *contexts_[next_.fetch_add(1, std::memory_order_relaxed) % contexts_.size()];
}

void IoPool::start() {
  for (auto& context : contexts_) {
    threads_.emplace_back([&context] { context->run(); });
  }
}

void IoPool::join() {
  guards_.clear();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  // Leaves the destructor's join nothing to wait for after an explicit one.
  threads_.clear();
}

}  // namespace kiv::standin
