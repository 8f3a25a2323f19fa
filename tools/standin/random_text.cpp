/*
 * Draws bytes from OpenSSL's generator and spells them as hexadecimal digits or as characters of a
 * given alphabet.
 */
#include "random_text.h"

#include <openssl/rand.h>

#include <stdexcept>
#include <string_view>
#include <vector>

namespace kiv::standin {
namespace {

std::vector<unsigned char> randomBytes(std::size_t count) {
  std::vector<unsigned char> bytes(count);
  // RAND_bytes reports success with 1 only. A failure throws, so callers never get the zeroed
  // buffer as if it were random.
  if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) {
    throw std::runtime_error("the secure random generator failed");
  }
  return bytes;
}

}  // namespace

std::string randomHex(std::size_t bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes * 2);
  for (const auto byte : randomBytes(bytes)) {
    // High half first: the byte 0xA7 becomes "a7".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

std::string randomText(std::size_t length, std::string_view alphabet) {
  // Checked first because the remainder below would divide by zero.
  if (alphabet.empty()) throw std::invalid_argument("empty alphabet");
  std::string text;
  text.reserve(length);
  // The small modulo bias does not matter for captchas and test data.
  for (const auto byte : randomBytes(length)) text += alphabet[byte % alphabet.size()];
  return text;
}

}  // namespace kiv::standin
