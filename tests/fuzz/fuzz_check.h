#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// A property that every input must keep. A broken one aborts, so libFuzzer
// saves the input as a crash like any sanitizer report.
#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (0)

namespace kiv::fuzz {

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Inputs made of a first line and a rest ("content type\nbody"), so that
// hand-made seeds stay readable.
struct FirstLineAndRest {
  std::string_view first;
  std::string_view rest;
};

inline FirstLineAndRest splitFirstLine(std::string_view text) {
  const std::size_t lineFeed = text.find('\n');
  if (lineFeed == std::string_view::npos) return {text, {}};
  return {text.substr(0, lineFeed), text.substr(lineFeed + 1)};
}

}  // namespace kiv::fuzz
