#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

#include "lib/utils/task_set.h"

namespace kiv::engine::proxy {

// Every task the engine runs, each in a set that can count and end it.
// Freeing a port and a reset leave accepted connections running, as callers
// expect; only the engine's own end (process exit, a test's teardown) ends
// them all.
class EngineTasks {
 public:
  EngineTasks();

  // The connections accepted on a proxy port. A port keeps its set across
  // frees, resets and new listeners, so connections that outlive their
  // listener are still counted and can still be ended.
  std::shared_ptr<TaskSet> portConnections(int port);
  const std::shared_ptr<TaskSet>& controlConnections() const { return control_; }
  // The accept loops of the proxy ports and the control API.
  const std::shared_ptr<TaskSet>& acceptLoops() const { return acceptLoops_; }
  // The charges of batch bindings and the gateway-list refresher.
  const std::shared_ptr<TaskSet>& background() const { return background_; }

  // Open client connections: of every proxy port and of the control API.
  std::size_t connectionCount() const;

  // Asks every task to end, and waits until all have, at most `limit`.
  bool endAll(std::chrono::milliseconds limit);

 private:
  std::size_t taskCount() const;

  mutable std::mutex lock_;
  std::map<int, std::shared_ptr<TaskSet>> ports_;
  std::shared_ptr<TaskSet> control_;
  std::shared_ptr<TaskSet> acceptLoops_;
  std::shared_ptr<TaskSet> background_;
};

}  // namespace kiv::engine::proxy
