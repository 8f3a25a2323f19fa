#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kiv::host {

// One worker thread that runs tasks one after another, in the order they
// were posted. Engine start and stop go through it so that a "close" sent
// after a "start" can never overtake it.
class SerialTaskQueue {
 public:
  SerialTaskQueue();
  // Runs what is still queued, then joins the worker.
  ~SerialTaskQueue();
  SerialTaskQueue(const SerialTaskQueue&) = delete;
  SerialTaskQueue& operator=(const SerialTaskQueue&) = delete;

  void post(std::function<void()> task);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread worker_;  // last: starts after the fields it reads exist
};

}  // namespace kiv::host
