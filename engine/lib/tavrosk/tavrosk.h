#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The system's reversible message cipher, shared by the engine and the user
// interface. A message is base64(P | M | Q) where
//   P = base64(plain) XOR cyclic K, K = lower-hex MD5(X | R | key),
//   M = X XOR cyclic R (13 bytes), Q = R XOR cyclic key (13 bytes),
// X being a 13-digit slot text and R a 13-character random text.
// It hides short texts; it neither authenticates nor detects changes.
namespace kiv::tavrosk {

inline constexpr std::size_t kSlotLength = 13;
inline constexpr std::size_t kRandomLength = 13;

// Enciphers with the engine's slot (the clock, GetTime("13")) and a fresh R.
std::string TkEncode(std::string_view plain, std::string_view key);

// Enciphers with a given slot X and random text R (each 13 ASCII bytes).
// The user interface uses a fixed X; tests use it for fixed vectors.
std::string TkEncodeWith(std::string_view plain, std::string_view key, std::string_view slot,
                         std::string_view random);

// Deciphers; an empty result means the message could not be read (too short,
// not base64, or made with another key). Never fails.
std::string TkDecode(std::string_view message, std::string_view key);

// n characters of the alphabet chosen by a one-letter kind ("r", "a", "s", "y",
// anything else: digits). The last entry of each alphabet is never drawn.
std::string RandStr(std::string_view kind, int n);

// Kind "13": current Unix time in milliseconds plus 120000, in decimal;
// any other kind: milliseconds plus 120.
std::string GetTime(std::string_view kind);

// MD5 digest of the bytes as 32 hexadecimal digits.
std::string Md5(std::string_view text, bool upper = false);

// A uniform integer in [a, b); b must be greater than a.
std::int64_t MtRand(std::int64_t a, std::int64_t b);

// Standard base64 (RFC 4648 alphabet, "=" padding).
std::string Base64Encode(std::string_view bytes);
// Standard base64 decoding that skips CR and LF and keeps the bytes of the
// complete four-character groups before the first invalid character.
std::string Base64DecodePrefix(std::string_view text);

// Byte i of data XOR byte (i mod key length) of key.
std::string XorCyclic(std::string_view data, std::string_view key);

}  // namespace kiv::tavrosk
