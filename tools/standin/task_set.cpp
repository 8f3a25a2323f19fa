#include "task_set.h"

#include <vector>

namespace kiv::standin {

void TaskSet::spawn(const asio::any_io_executor& executor, awaitable<void> task) {
  auto entry = std::make_shared<Entry>(executor);
  std::uint64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    id = nextId_++;
    entries_.emplace(id, entry);
  }
  // The completion handler keeps the entry, and so the signal its slot belongs to, alive
  // until the task has ended. Exceptions end the task quietly: each task reports its own
  // outcome to the request log.
  asio::co_spawn(executor, std::move(task),
                 asio::bind_cancellation_slot(
                     entry->signal.slot(), [this, id, entry](std::exception_ptr) { erase(id); }));
}

void TaskSet::cancelAll() {
  std::vector<std::shared_ptr<Entry>> running;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (const auto& [id, entry] : entries_) running.push_back(entry);
  }
  for (auto& entry : running) {
    // A spawned task starts before this posted emit runs (same single-threaded context, in
    // order), so the signal always reaches an operation the task is waiting on.
    asio::post(entry->executor, [entry] { entry->signal.emit(asio::cancellation_type::terminal); });
  }
}

std::size_t TaskSet::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void TaskSet::erase(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  entries_.erase(id);
}

}  // namespace kiv::standin
