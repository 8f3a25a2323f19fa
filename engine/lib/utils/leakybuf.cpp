/*
 * Hands out and takes back fixed-size buffers through a mutex-guarded free list, the last one
 * returned going out first.
 */
#include "lib/utils/leakybuf.h"

#include <stdexcept>

namespace kiv::engine {

LeakyBuf& LeakyBuf::shared() {
  static LeakyBuf* pool = new LeakyBuf();  // outlives every relay
  return *pool;
}

std::unique_ptr<char[]> LeakyBuf::Get() {
  {
    std::lock_guard guard(lock_);
    if (!free_.empty()) {
      auto buffer = std::move(free_.back());
      free_.pop_back();
      return buffer;
    }
  }
  // Allocated outside the lock, with contents left uninitialised.
  return std::make_unique_for_overwrite<char[]>(kBufferSize);
}

void LeakyBuf::Put(std::unique_ptr<char[]> buffer, std::size_t size) {
  if (size != kBufferSize)
    throw std::logic_error("invalid buffer size that's put into leaky buffer");
  if (!buffer) return;
  std::lock_guard guard(lock_);
  // When the list is full, the buffer is freed as the parameter goes away.
  if (free_.size() < kMaxFree) free_.push_back(std::move(buffer));
}

std::size_t LeakyBuf::freeCount() {
  std::lock_guard guard(lock_);
  return free_.size();
}

}  // namespace kiv::engine
