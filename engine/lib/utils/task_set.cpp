/*
 * Keeps a locked table of unfinished tasks, each with its executor and cancellation signal. enter
 * adds a task under a fresh id and finished removes it; cancelAll removes nothing, so size falls
 * only as tasks report their end.
 */
#include "lib/utils/task_set.h"

#include <boost/asio/post.hpp>

#include <vector>

namespace kiv::engine {
namespace asio = boost::asio;

std::pair<std::uint64_t, std::shared_ptr<asio::cancellation_signal>> TaskSet::enter(
    const asio::any_io_executor& executor) {
  auto signal = std::make_shared<asio::cancellation_signal>();
  std::lock_guard guard(lock_);
  const std::uint64_t id = nextId_++;
  tasks_.emplace(id, Entry{executor, signal});
  return {id, std::move(signal)};
}

TaskSet::Tracked TaskSet::track(const asio::any_io_executor& executor) {
  auto [id, signal] = enter(executor);
  // The signal lives until the task has ended, like a spawned task's.
  auto cancellation = signal->slot();
  return {cancellation,
          [self = shared_from_this(), signal = std::move(signal), id = id] { self->finished(id); }};
}

std::size_t TaskSet::size() const {
  std::lock_guard guard(lock_);
  return tasks_.size();
}

void TaskSet::cancelAll() {
  std::vector<Entry> entries;
  {
    std::lock_guard guard(lock_);
    // The copies share ownership of the signals, so a task may end and leave the table before its
    // posted emit runs. A task entered after this copy is not cancelled.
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
