#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Text forms shared with peers and log readers: numbers read the way the
// control API has always read them, durations and quoted texts as the log
// lines have always shown them, and JSON as the envelopes have always been
// serialised (compact, HTML-safe).
namespace kiv::engine {

// A strict decimal integer: optional "+" or "-", then digits only, within
// int64. Anything else (blanks, empty text, overflow) gives nothing.
std::optional<std::int64_t> parseDecimal(std::string_view text);

// A form or query number: the decimal integer, or 0 when it is absent or not one.
std::int64_t numberOrZero(std::string_view text);

// A duration as "850µs", "1.2ms", "2.004s", "1m0.5s".
std::string formatDuration(std::chrono::nanoseconds duration);

// A text quoted with escapes, as the %q verb of the log lines shows it.
std::string quoteText(std::string_view text);

// "true" or "false".
inline const char* boolText(bool value) { return value ? "true" : "false"; }

// Compact JSON with <, > and & (and U+2028, U+2029) escaped as \u003c, \u003e,
// \u0026, \u2028, \u2029; invalid UTF-8 is replaced by U+FFFD.
std::string htmlSafeJson(const nlohmann::json& value);
std::string htmlSafeJson(const nlohmann::ordered_json& value);

// A text as htmlSafeJson writes it inside a value: quoted, escaped the same way.
std::string htmlSafeJsonString(std::string_view text);

// The current Unix time in nanoseconds / seconds.
std::int64_t unixNanos();
std::int64_t unixSeconds();

}  // namespace kiv::engine
