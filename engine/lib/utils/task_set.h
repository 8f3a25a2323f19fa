#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace kiv::engine {

// Tasks owned by something that can end them: a proxy port's connections,
// the control server's, the charges, the gateway-list refresher. Each task
// runs on an executor of its own choosing; the set counts the tasks that have
// not ended and can ask all of them to end. Safe to use from any thread.
class TaskSet : public std::enable_shared_from_this<TaskSet> {
 public:
  static std::shared_ptr<TaskSet> create() { return std::shared_ptr<TaskSet>(new TaskSet()); }

  // Runs `task` on `executor`; it belongs to this set until it ends. A
  // task's result, if it has one, is dropped.
  template <class T>
  void spawn(const boost::asio::any_io_executor& executor, boost::asio::awaitable<T> task) {
    // (Not a structured binding: clang can't capture one.)
    const auto entered = enter(executor);
    const std::uint64_t id = entered.first;
    const auto& signal = entered.second;
    // The handler keeps the set and the signal alive until the task has
    // ended; a task that fails with an exception has ended all the same.
    auto done = [self = shared_from_this(), signal, id](std::exception_ptr, auto&&...) {
      self->finished(id);
    };
    boost::asio::co_spawn(executor, std::move(task),
                          boost::asio::bind_cancellation_slot(signal->slot(), std::move(done)));
  }

  // A task that is not a coroutine: the cancellation slot it must end on, and
  // what it calls once it has ended.
  struct Tracked {
    boost::asio::cancellation_slot cancellation;
    std::function<void()> ended;
  };
  // Registers such a task, run on `executor`; it belongs to this set until it
  // calls `ended`.
  Tracked track(const boost::asio::any_io_executor& executor);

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

  // Registers a task about to be spawned: its id and its cancellation signal.
  std::pair<std::uint64_t, std::shared_ptr<boost::asio::cancellation_signal>> enter(
      const boost::asio::any_io_executor& executor);
  void finished(std::uint64_t id);

  mutable std::mutex lock_;
  std::unordered_map<std::uint64_t, Entry> tasks_;
  std::uint64_t nextId_ = 0;
};

}  // namespace kiv::engine
