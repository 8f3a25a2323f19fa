#pragma once

#include <boost/asio/buffer.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <memory>
#include <new>
#include <span>

#include "lib/utils/descriptor_budget.h"
#include "lib/utils/leakybuf.h"

// What a relay holds only while bytes are moving: pooled read buffers and a
// kernel pipe. An idle connection holds neither.
namespace kiv::engine {

// A busy stream reads into up to this many pooled buffers at once.
inline constexpr std::size_t kMaxBuffersPerRead = 64;
// The kernel pipe a bulk stretch moves bytes through without copying them.
inline constexpr int kPipeBytes = 256 * 1024;

// Pooled buffers for the reads of one busy stretch, returned to the pool when
// the stream goes idle (so an idle connection holds no buffer). It lives on
// the stack of every turn of a busy stream: only the entries in use are ever
// written, so a turn that reads into one buffer touches one entry.
class ChunkSet {
  using View = boost::asio::mutable_buffer;
  using Filled = boost::asio::const_buffer;

 public:
  explicit ChunkSet(std::size_t count) { resize(count); }
  ~ChunkSet() { resize(0); }
  ChunkSet(const ChunkSet&) = delete;
  ChunkSet& operator=(const ChunkSet&) = delete;

  std::size_t count() const { return count_; }
  // Takes buffers from the pool or gives them back until count are held.
  void resize(std::size_t count) {
    for (; count_ < count; ++count_) {
      char* buffer = LeakyBuf::shared().Get().release();
      ::new (viewBytes_ + count_ * sizeof(View)) View(buffer, LeakyBuf::kBufferSize);
    }
    for (; count_ > count; --count_) {
      LeakyBuf::shared().Put(std::unique_ptr<char[]>(data(count_ - 1)));
    }
  }
  std::size_t capacity() const { return count_ * LeakyBuf::kBufferSize; }
  // The buffers to read into.
  std::span<const View> readable() { return {views(), count_}; }
  // The buffers holding the first n bytes read.
  std::span<const Filled> filled(std::size_t n) {
    std::size_t used = 0;
    for (; used < count_ && n > 0; ++used) {
      const std::size_t take = std::min(n, LeakyBuf::kBufferSize);
      ::new (filledBytes_ + used * sizeof(Filled)) Filled(data(used), take);
      n -= take;
    }
    return {filledViews(), used};
  }

 private:
  // Raw storage, made into entries one by one as they are used: a table of
  // buffer objects would construct all of its entries on every turn.
  View* views() { return std::launder(reinterpret_cast<View*>(viewBytes_)); }
  Filled* filledViews() { return std::launder(reinterpret_cast<Filled*>(filledBytes_)); }
  char* data(std::size_t i) { return static_cast<char*>(views()[i].data()); }

  alignas(View) std::byte viewBytes_[kMaxBuffersPerRead * sizeof(View)];
  alignas(Filled) std::byte filledBytes_[kMaxBuffersPerRead * sizeof(Filled)];
  std::size_t count_ = 0;
};

// A kernel pipe held for one bulk stretch of one direction, so that bytes move
// from socket to socket with splice(2) instead of through user memory. It is
// closed when the stretch ends: an idle connection holds no pipe. Over the
// engine's descriptor budget no pipe is made, as when the system refuses one.
class SplicePipe {
 public:
  SplicePipe() {
    if (!descriptors_.add(2)) return;
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
    readEnd_ = fds[0];
    writeEnd_ = fds[1];
    ::fcntl(writeEnd_, F_SETPIPE_SZ, kPipeBytes);  // best effort; the default size works too
  }
  ~SplicePipe() {
    if (readEnd_ >= 0) ::close(readEnd_);
    if (writeEnd_ >= 0) ::close(writeEnd_);
  }
  SplicePipe(const SplicePipe&) = delete;
  SplicePipe& operator=(const SplicePipe&) = delete;

  bool valid() const { return readEnd_ >= 0; }
  int readEnd() const { return readEnd_; }
  int writeEnd() const { return writeEnd_; }

 private:
  int readEnd_ = -1;
  int writeEnd_ = -1;
  DescriptorLease descriptors_;
};

}  // namespace kiv::engine
