#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/cancellation_signal.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace kiv::engine {

// Tasks owned by something that can end them: a proxy port's connections,
// the control server's, the charges, the gateway-list refresher. Each task
// runs on an executor of its own choosing; the set counts the tasks that have
// not ended and can ask all of them to end. Safe to use from any thread.
class TaskSet : public std::enable_shared_from_this<TaskSet> {
 public:
  static std::shared_ptr<TaskSet> create() { return std::shared_ptr<TaskSet>(new TaskSet()); }

  // Runs `task` on `executor`; it belongs to this set until it ends.
  void spawn(const boost::asio::any_io_executor& executor, boost::asio::awaitable<void> task);

  std::size_t size() const;

  // Asks every task to end: a terminal cancellation, delivered on the task's
  // own executor, which aborts whatever the task is waiting for.
  void cancelAll();

 private:
  TaskSet() = default;

  struct Entry {
    boost::asio::any_io_executor executor;
    // Shared with the task's completion handler: the signal must outlive the
    // task it can cancel.
    std::shared_ptr<boost::asio::cancellation_signal> signal;
  };

  void finished(std::uint64_t id);

  mutable std::mutex lock_;
  std::unordered_map<std::uint64_t, Entry> tasks_;
  std::uint64_t nextId_ = 0;
};

}  // namespace kiv::engine
