#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace kiv::engine {

// The descriptors the engine may hold at once. The engine shares its process,
// and so its descriptor limit, with the window: once the process is out of
// descriptors the window's toolkit ends the whole program. So the engine
// keeps to a budget below the limit and never opens what it can't count:
// accepted proxy connections, gateway dials, splice pipes, its own HTTP
// calls and the proxy ports' listeners. The control API's connections have
// slots of their own, set aside beside the window's reserve.
class DescriptorBudget {
 public:
  // The budget under a soft limit: the limit less a reserve for the window
  // (a sixteenth of the limit, at least 256) and the control API's slots.
  static std::int64_t forSoftLimit(std::uint64_t softLimit, std::size_t controlSlots);
  // The process's soft limit now.
  static std::uint64_t softLimit();
  // The budget of the engine that runs now; none when no engine runs (parts
  // used on their own, as tests use the relay, count nothing).
  static DescriptorBudget* current();

  void setCapacity(std::int64_t capacity) { capacity_.store(capacity, std::memory_order_relaxed); }
  std::int64_t capacity() const { return capacity_.load(std::memory_order_relaxed); }
  std::int64_t inUse() const { return inUse_.load(std::memory_order_relaxed); }
  // Takes `count` descriptors; false, taking none, when they would go over.
  bool take(int count);
  void giveBack(int count) { inUse_.fetch_sub(count, std::memory_order_relaxed); }

 private:
  std::atomic<std::int64_t> capacity_{INT64_MAX};
  std::atomic<std::int64_t> inUse_{0};
};

// Descriptors taken from the engine's budget for what holds them (a
// connection, a pipe, a listener), given back when the lease goes: it lives
// exactly as long as the descriptors it counts.
class DescriptorLease {
 public:
  DescriptorLease() = default;
  DescriptorLease(DescriptorLease&& other) noexcept
      : budget_(std::exchange(other.budget_, nullptr)), count_(std::exchange(other.count_, 0)) {}
  DescriptorLease& operator=(DescriptorLease&& other) noexcept {
    if (this != &other) {
      release();
      budget_ = std::exchange(other.budget_, nullptr);
      count_ = std::exchange(other.count_, 0);
    }
    return *this;
  }
  DescriptorLease(const DescriptorLease&) = delete;
  DescriptorLease& operator=(const DescriptorLease&) = delete;
  ~DescriptorLease() { release(); }

  // Takes `count` more from the engine's budget; false, taking none, when
  // that would go over it. The open these are for must then fail as one the
  // system refused.
  bool add(int count);
  // Takes over what `other` holds (of the same budget).
  void join(DescriptorLease&& other);

 private:
  void release();

  DescriptorBudget* budget_ = nullptr;
  int count_ = 0;
};

}  // namespace kiv::engine
