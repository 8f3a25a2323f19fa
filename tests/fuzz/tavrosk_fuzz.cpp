// The message cipher: serials, servers and the gateway list arrive enciphered
// from the provider and from any local program that calls the control API.
// Deciphering must take any text; enciphering any text must decipher to it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "lib/tavrosk/tavrosk.h"
#include "settings/runtime_settings.h"

namespace {

using namespace kiv::tavrosk;

// The user interface's slot: a fixed text of 13 digits.
constexpr std::string_view kFixedSlot = "1700000000000";

std::size_t messageLength(std::size_t plainLength) {
  const std::size_t inner = 4 * ((plainLength + 2) / 3);
  return 4 * ((inner + 26 + 2) / 3);
}

std::string blanksForPluses(std::string text) {
  for (char& c : text) {
    if (c == '+') c = ' ';
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = kiv::fuzz::asText(data, size);
  const std::string& key = kiv::settings::cipherKey();

  const std::string plain = TkDecode(bytes, key);
  FUZZ_CHECK(plain.size() <= bytes.size());

  const std::string message = TkEncode(bytes, key);
  FUZZ_CHECK(message.size() == messageLength(bytes.size()));
  FUZZ_CHECK(TkDecode(message, key) == bytes);
  // A form or query encoding may have turned every "+" into a blank.
  FUZZ_CHECK(TkDecode(blanksForPluses(message), key) == bytes);

  const std::string random = RandStr("r", static_cast<int>(kRandomLength));
  FUZZ_CHECK(TkDecode(TkEncodeWith(bytes, key, kFixedSlot, random), key) == bytes);

  FUZZ_CHECK(Base64DecodePrefix(Base64Encode(bytes)) == bytes);
  return 0;
}
