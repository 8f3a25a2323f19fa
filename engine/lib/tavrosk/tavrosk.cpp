#include "lib/tavrosk/tavrosk.h"

#include <openssl/md5.h>

#include <array>
#include <chrono>
#include <random>
#include <stdexcept>

namespace kiv::tavrosk {
namespace {

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The alphabets of RandStr. Each draw takes an index from 0 to size - 2, so the
// last entry is never drawn; the duplicated "Z" keeps every letter reachable.
constexpr std::string_view kAlphabetMixed =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZZabcdefghijklmnopqrstuvwxyz0123456789";  // 63 entries
constexpr std::string_view kAlphabetLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZZabcdefghijklmnopqrstuvwxyz";  // 53 entries
constexpr std::string_view kAlphabetLowerDigits = "abcdefghijklmnopqrstuvwxyz0123456789";  // 36
constexpr std::string_view kAlphabetDigits = "0123456789";                                 // 10

std::string_view alphabetFor(std::string_view kind) {
  if (kind == "r" || kind == "a") return kAlphabetMixed;
  if (kind == "s") return kAlphabetLetters;
  if (kind == "y") return kAlphabetLowerDigits;
  return kAlphabetDigits;
}

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::int64_t unixMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// One generator per thread, seeded once from the system's entropy source.
// Seeding from the clock at every draw would give equal characters to draws
// that share a clock reading, and equal random texts to concurrent messages.
std::mt19937_64& generator() {
  thread_local std::mt19937_64 engine{[] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }()};
  return engine;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += kBase64Alphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string Base64DecodePrefix(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::array<int, 4> group{};
  int filled = 0;
  int padding = 0;
  for (char c : text) {
    if (c == '\r' || c == '\n') continue;
    if (padding > 0) {
      // Only padding may follow padding inside the group; anything after a
      // completed padded group is invalid.
      if (c != '=' || filled + padding >= 4) break;
      ++padding;
    } else if (c == '=') {
      if (filled < 2) break;
      ++padding;
    } else {
      const int v = base64Value(c);
      if (v < 0) break;
      group[filled++] = v;
    }
    if (filled + padding == 4) {
      const unsigned v = (group[0] << 18) | (group[1] << 12) | (filled > 2 ? group[2] << 6 : 0) |
                         (filled > 3 ? group[3] : 0);
      out += static_cast<char>((v >> 16) & 0xff);
      if (filled > 2) out += static_cast<char>((v >> 8) & 0xff);
      if (filled > 3) out += static_cast<char>(v & 0xff);
      if (padding > 0) break;  // a padded group ends the text
      filled = 0;
    }
  }
  return out;
}

std::string XorCyclic(std::string_view data, std::string_view key) {
  std::string out(data.size(), '\0');
  if (key.empty()) return std::string(data);
  for (std::size_t i = 0; i < data.size(); ++i) {
    out[i] = static_cast<char>(data[i] ^ key[i % key.size()]);
  }
  return out;
}

std::string Md5(std::string_view text, bool upper) {
  unsigned char digest[MD5_DIGEST_LENGTH];
  // The one-shot MD5 digests directly. EVP_Digest with EVP_md5() would look
  // the algorithm up in the provider store at every call (a fetch under a
  // lock, most of the digest's cost for texts this short), and a method
  // fetched once would have to outlive every thread that uses it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (MD5(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest) == nullptr) {
    throw std::runtime_error("MD5 digest failed");
  }
#pragma GCC diagnostic pop
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string hex(MD5_DIGEST_LENGTH * 2, '\0');
  for (std::size_t i = 0; i < MD5_DIGEST_LENGTH; ++i) {
    hex[2 * i] = digits[digest[i] >> 4];
    hex[2 * i + 1] = digits[digest[i] & 15];
  }
  return hex;
}

std::int64_t MtRand(std::int64_t a, std::int64_t b) {
  if (b <= a) throw std::invalid_argument("MtRand needs b > a");
  std::uniform_int_distribution<std::int64_t> pick(0, b - a - 1);
  return a + pick(generator());
}

std::string RandStr(std::string_view kind, int n) {
  if (n <= 0) return {};
  const std::string_view alphabet = alphabetFor(kind);
  std::string out;
  out.reserve(static_cast<std::size_t>(n));
  const auto entries = static_cast<std::int64_t>(alphabet.size());
  for (int i = 0; i < n; ++i) out += alphabet[static_cast<std::size_t>(MtRand(0, entries - 1))];
  return out;
}

std::string GetTime(std::string_view kind) {
  const std::int64_t millis = unixMillis();
  return std::to_string(kind == "13" ? millis + 120000 : millis + 120);
}

std::string TkEncodeWith(std::string_view plain, std::string_view key, std::string_view slot,
                         std::string_view random) {
  const std::string inner = Base64Encode(plain);
  std::string messageKey = Md5(std::string(slot) + std::string(random) + std::string(key));
  std::string joined = XorCyclic(inner, messageKey);
  joined += XorCyclic(slot, random);
  joined += XorCyclic(random, key);
  return Base64Encode(joined);
}

std::string TkEncode(std::string_view plain, std::string_view key) {
  return TkEncodeWith(plain, key, GetTime("13"), RandStr("r", static_cast<int>(kRandomLength)));
}

std::string TkDecode(std::string_view message, std::string_view key) {
  std::string text(message);
  for (char& c : text) {
    if (c == ' ') c = '+';  // a "+" that form or query encoding turned into a blank
  }
  const std::string decoded = Base64DecodePrefix(text);
  const std::size_t n = decoded.size();
  constexpr std::size_t kTail = kSlotLength + kRandomLength;
  if (n <= kTail) return {};
  const std::string random = XorCyclic(std::string_view(decoded).substr(n - kRandomLength), key);
  if (random.empty()) return {};
  const std::string slot =
      XorCyclic(std::string_view(decoded).substr(n - kTail, kSlotLength), random);
  const std::string messageKey = Md5(slot + random + std::string(key));
  const std::string inner = XorCyclic(std::string_view(decoded).substr(0, n - kTail), messageKey);
  return Base64DecodePrefix(inner);
}

}  // namespace kiv::tavrosk
