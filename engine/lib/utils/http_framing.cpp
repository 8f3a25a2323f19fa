/*
 * Follows a request body through successive pieces of input to find where it ends. BodyFraming::of
 * picks the starting state from the head, and each take moves a state machine on and tells how
 * many bytes belonged to the body. The state lives in the object, so input may be split at any
 * byte, but pieces must be given in order and without gaps.
 */
#include "lib/utils/http_framing.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "lib/utils/go_text.h"
#include "lib/utils/https5.h"

namespace kiv::engine {
namespace {

// Sixteen hex digits already fill the size; a longer one is not a size.
constexpr int kMaxSizeDigits = 16;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Matches anywhere in the value, so "gzip, Chunked" counts too.
bool announcesChunks(std::string transferEncoding) {
  for (char& c : transferEncoding)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return transferEncoding.find("chunked") != std::string::npos;
}

}  // namespace

// Chunks win over a Content-Length when both are announced. Without a positive length the framing
// stays at its initial kComplete, and take returns 0 from the start.
BodyFraming BodyFraming::of(std::string_view head) {
  BodyFraming framing;
  if (announcesChunks(headerValue(head, "Transfer-Encoding"))) {
    framing.state_ = State::kChunkSize;
    return framing;
  }
  const auto length = parseDecimal(headerValue(head, "Content-Length"));
  if (length && *length > 0) {
    framing.state_ = State::kLength;
    framing.remaining_ = static_cast<std::uint64_t>(*length);
  }
  return framing;
}

// With 10 bytes remaining, pieces of 4 and then 9 bytes give 4 and then 6; the last 3 bytes are
// left to the caller. Once complete or failed, it takes nothing more.
std::size_t BodyFraming::take(std::string_view bytes) {
  if (state_ == State::kComplete || state_ == State::kFailed) return 0;
  if (state_ != State::kLength) return takeChunked(bytes);
  const auto taken = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, bytes.size()));
  remaining_ -= taken;
  if (remaining_ == 0) state_ = State::kComplete;
  return taken;
}

// "4\r\nWiki\r\n0\r\n\r\n" runs through size, data, end, size and trailer to kComplete, taking all
// 14 bytes. A byte that causes a failure is counted as taken.
std::size_t BodyFraming::takeChunked(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && state_ != State::kComplete && state_ != State::kFailed) {
    const char c = bytes[i];
    switch (state_) {
      case State::kChunkSize:
        ++i;
        if (c == '\n') {
          // A line without digits is no size, and size 0 marks the last chunk, after which only
          // trailers follow.
          state_ = sizeDigits_ == 0  ? State::kFailed
                   : remaining_ == 0 ? State::kTrailer
                                     : State::kChunkData;
          sizeDigits_ = 0;
          inExtension_ = false;
          lineEmpty_ = true;
        } else if (!inExtension_ && hexValue(c) >= 0) {
          // Sixteen digits fill 64 bits, so the seventeenth fails before an overflowed size could
          // be used. "1A" gives 1, then 1 * 16 + 10 = 26.
          if (++sizeDigits_ > kMaxSizeDigits) state_ = State::kFailed;
          remaining_ = remaining_ * 16 + static_cast<std::uint64_t>(hexValue(c));
        } else if (c == ';' || c == ' ' || c == '\t') {
          inExtension_ = true;  // extensions (and blanks before them) are passed over
        } else if (c != '\r' && !inExtension_) {
          state_ = State::kFailed;
        }
        break;
      case State::kChunkData: {
        const auto taken =
            static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, bytes.size() - i));
        i += taken;
        remaining_ -= taken;
        // remaining_ is back at zero here, and the next size line counts up from that.
        if (remaining_ == 0) state_ = State::kChunkEnd;
        break;
      }
      case State::kChunkEnd:
        ++i;
        if (c == '\n') {
          state_ = State::kChunkSize;
        } else if (c != '\r') {
          state_ = State::kFailed;
        }
        break;
      case State::kTrailer:
        ++i;
        if (c == '\n') {
          // A line feed ends the body only if nothing but CR came since the previous one; after a
          // trailer line the flag is set again for the next.
          if (lineEmpty_) state_ = State::kComplete;
          lineEmpty_ = true;
        } else if (c != '\r') {
          lineEmpty_ = false;
        }
        break;
      default:
        break;
    }
  }
  return i;
}

}  // namespace kiv::engine
