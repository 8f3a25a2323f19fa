#pragma once

#include <cstdint>
#include <string_view>

namespace kiv::engine {

// Where the body of one HTTP request ends, found while its bytes go by: a
// length (Content-Length, none: no body) or chunks (Transfer-Encoding
// chunked, trailers included). Nothing is kept but a few counters.
class BodyFraming {
 public:
  // The framing that a request head announces.
  static BodyFraming of(std::string_view head);

  // How many of the leading `bytes` (which follow what was taken before)
  // still belong to the body; the rest is what the client sent after it.
  std::size_t take(std::string_view bytes);
  bool complete() const { return state_ == State::kComplete; }
  // Chunks whose sizes can't be read: where the body ends is unknown.
  bool failed() const { return state_ == State::kFailed; }

 private:
  enum class State {
    kLength,     // `remaining_` bytes still to come
    kChunkSize,  // a chunk's size line
    kChunkData,  // `remaining_` bytes of a chunk's data
    kChunkEnd,   // the line end after a chunk's data
    kTrailer,    // trailer lines, up to the empty line
    kComplete,
    kFailed,
  };

  std::size_t takeChunked(std::string_view bytes);

  State state_ = State::kComplete;
  std::uint64_t remaining_ = 0;
  int sizeDigits_ = 0;
  bool inExtension_ = false;
  bool lineEmpty_ = true;
};

}  // namespace kiv::engine
