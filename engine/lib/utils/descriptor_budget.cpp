/*
 * Works out how many descriptors the engine may hold and keeps count of those taken. A lease's
 * add() reserves through take() before the open, and release() hands the lease's whole count back.
 * The counters are relaxed atomics: the sum stays exact across threads, but they order no other
 * memory.
 */
#include "lib/utils/descriptor_budget.h"

#include <sys/resource.h>

#include <algorithm>
#include <limits>

#include "lib/utils/runtime.h"

namespace kiv::engine {
namespace {

// The window's own descriptors: its display connection, its toolkit's
// wake-up pipes, its requests to the provider and to the control API.
constexpr std::uint64_t kLeastWindowReserve = 256;

}  // namespace

std::int64_t DescriptorBudget::forSoftLimit(std::uint64_t softLimit, std::size_t controlSlots) {
  constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  const std::uint64_t limit = std::min(softLimit, kMost);
  // A soft limit of 1024 with 10 slots sets aside max(256, 64) + 10 = 266 and leaves 758. From
  // 4096 up the sixteenth is the larger reserve.
  const std::uint64_t setAside = std::max(kLeastWindowReserve, limit / 16) + controlSlots;
  return limit > setAside ? static_cast<std::int64_t>(limit - setAside) : 0;
}

std::uint64_t DescriptorBudget::softLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return limit.rlim_cur;
}

DescriptorBudget* DescriptorBudget::current() {
  Runtime* runtime = Runtime::current();
  return runtime != nullptr ? &runtime->descriptors() : nullptr;
}

bool DescriptorBudget::take(int count) {
  // Adding before checking keeps two threads from both passing on the same last descriptors. Until
  // a refused count is given back, inUse() may read above the capacity.
  const std::int64_t before = inUse_.fetch_add(count, std::memory_order_relaxed);
  if (before + count <= capacity()) return true;
  giveBack(count);
  return false;
}

bool DescriptorLease::add(int count) {
  DescriptorBudget* budget = budget_ != nullptr ? budget_ : DescriptorBudget::current();
  if (budget != nullptr && !budget->take(count)) return false;
  budget_ = budget;
  count_ += count;
  return true;
}

void DescriptorLease::join(DescriptorLease&& other) {
  if (other.budget_ == nullptr) {
    other.count_ = 0;  // it took nothing
  } else if (budget_ == nullptr) {
    *this = std::move(other);
  } else {
    // Only the holder changes, so the budget's own count must stay untouched.
    count_ += std::exchange(other.count_, 0);
    other.budget_ = nullptr;
  }
}

void DescriptorLease::release() {
  if (budget_ != nullptr && count_ != 0) budget_->giveBack(count_);
  budget_ = nullptr;
  count_ = 0;
}

}  // namespace kiv::engine
