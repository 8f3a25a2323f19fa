#include "lib/utils/task_set.h"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>

#include <vector>

namespace kiv::engine {
namespace asio = boost::asio;

void TaskSet::spawn(const asio::any_io_executor& executor, asio::awaitable<void> task) {
  auto signal = std::make_shared<asio::cancellation_signal>();
  std::uint64_t id = 0;
  {
    std::lock_guard guard(lock_);
    id = nextId_++;
    tasks_.emplace(id, Entry{executor, signal});
  }
  // The handler keeps the set and the signal alive until the task has ended;
  // a task that fails with an exception has ended all the same.
  auto done = [self = shared_from_this(), signal, id](std::exception_ptr) { self->finished(id); };
  asio::co_spawn(executor, std::move(task),
                 asio::bind_cancellation_slot(signal->slot(), std::move(done)));
}

std::size_t TaskSet::size() const {
  std::lock_guard guard(lock_);
  return tasks_.size();
}

void TaskSet::cancelAll() {
  std::vector<Entry> entries;
  {
    std::lock_guard guard(lock_);
    for (const auto& [id, entry] : tasks_) entries.push_back(entry);
  }
  // A signal may only be emitted on its task's own thread.
  for (auto& entry : entries) {
    asio::post(entry.executor,
               [signal = entry.signal] { signal->emit(asio::cancellation_type::terminal); });
  }
}

void TaskSet::finished(std::uint64_t id) {
  std::lock_guard guard(lock_);
  tasks_.erase(id);
}

}  // namespace kiv::engine
