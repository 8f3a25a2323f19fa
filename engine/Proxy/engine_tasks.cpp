/*
 * Groups the engine's tasks into sets for control, accept loops, background work and each port, so
 * they can be counted and ended together.
 */
#include "Proxy/engine_tasks.h"

#include <thread>
#include <vector>

namespace kiv::engine::proxy {

EngineTasks::EngineTasks()
    : control_(TaskSet::create()),
      acceptLoops_(TaskSet::create()),
      background_(TaskSet::create()) {}

std::shared_ptr<TaskSet> EngineTasks::portConnections(int port) {
  std::lock_guard guard(lock_);
  // Creates an empty entry for a port seen for the first time; later calls share that set.
  auto& set = ports_[port];
  if (!set) set = TaskSet::create();
  return set;
}

std::size_t EngineTasks::connectionCount() const {
  std::lock_guard guard(lock_);
  std::size_t count = control_->size();
  for (const auto& [port, set] : ports_) count += set->size();
  return count;
}

std::size_t EngineTasks::taskCount() const {
  return connectionCount() + acceptLoops_->size() + background_->size();
}

bool EngineTasks::endAll(std::chrono::milliseconds limit) {
  std::vector<std::shared_ptr<TaskSet>> sets = {control_, acceptLoops_, background_};
  {
    // Held only while copying the pointers, since the counting below takes this lock again.
    std::lock_guard guard(lock_);
    for (const auto& [port, set] : ports_) sets.push_back(set);
  }
  for (const auto& set : sets) set->cancelAll();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (taskCount() > 0) {
    // Checked only while tasks remain, so even a zero limit returns true if none are left.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace kiv::engine::proxy
