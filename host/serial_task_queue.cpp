/*
 * Hands tasks from posting threads to one worker through a deque under a mutex; the worker sleeps
 * on a condition variable and ends once stopping is set and the deque is empty.
 */
#include "host/serial_task_queue.h"

namespace kiv::host {

SerialTaskQueue::SerialTaskQueue() : worker_([this] { run(); }) {}

SerialTaskQueue::~SerialTaskQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

void SerialTaskQueue::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void SerialTaskQueue::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;  // stopping, and everything queued has run
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs with the lock released, so a task may itself post.
    task();
  }
}

}  // namespace kiv::host
