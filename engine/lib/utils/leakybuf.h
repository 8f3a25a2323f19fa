#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace kiv::engine {

// The shared pool of relay buffers: every buffer is kBufferSize bytes and the
// pool keeps at most kMaxFree free ones (4 MiB), so relays reuse buffers
// instead of allocating per read.
class LeakyBuf {
 public:
  static constexpr std::size_t kBufferSize = 2048;
  static constexpr std::size_t kMaxFree = 2048;

  static LeakyBuf& shared();

  // A free buffer, or a new one.
  std::unique_ptr<char[]> Get();
  // Returns a buffer of `size` bytes; any size but kBufferSize is a
  // programming error ("invalid buffer size that's put into leaky buffer").
  void Put(std::unique_ptr<char[]> buffer, std::size_t size = kBufferSize);
  std::size_t freeCount();

 private:
  std::mutex lock_;
  std::vector<std::unique_ptr<char[]>> free_;
};

}  // namespace kiv::engine
