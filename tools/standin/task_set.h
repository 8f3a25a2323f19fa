#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "asio_common.h"

namespace kiv::standin {

// Owns the coroutines of the stand-in (accept loops and connections) so that stopping it
// can end every one of them: nothing runs detached without an owner.
class TaskSet {
 public:
  // Runs `task` on `executor`; does nothing once cancelAll has been called.
  void spawn(const asio::any_io_executor& executor, awaitable<void> task);
  // Cancels every running task and refuses new ones. Safe from any thread.
  void cancelAll();
  std::size_t size() const;

 private:
  struct Entry {
    explicit Entry(asio::any_io_executor e) : executor(std::move(e)) {}
    asio::any_io_executor executor;
    // Emitted only on `executor`, which belongs to a single-threaded io_context.
    asio::cancellation_signal signal;
  };

  void erase(std::uint64_t id);

  mutable std::mutex mutex_;
  std::map<std::uint64_t, std::shared_ptr<Entry>> entries_;
  std::uint64_t nextId_ = 0;
  bool closed_ = false;
};

}  // namespace kiv::standin
