/*
 * Converts between values and the texts used in requests, logs and JSON. Number parsing reports
 * bad input as nothing, which numberOrZero() turns into 0. formatDuration() builds its text from
 * right to left, putting each larger unit in front of what is there. The JSON functions serialise
 * first and escape the finished text afterwards. None of them keeps state between calls.
 */
#include "lib/utils/go_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace kiv::engine {
namespace {

// Writes the fraction of value / 10^precision without trailing zeros
// (".125"), or nothing when it is zero; returns value / 10^precision.
std::uint64_t appendFraction(std::string& out, std::uint64_t value, int precision) {
  std::uint64_t scale = 1;
  for (int i = 0; i < precision; ++i) scale *= 10;
  const std::uint64_t fraction = value % scale;
  if (fraction != 0) {
    // Padding to the full precision keeps leading zeros: 4000000 of 10^9 becomes "004000000" and
    // then ".004", not ".4".
    std::string digits = fmt::format("{:0{}}", fraction, precision);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    out = "." + digits + out;
  }
  return value / scale;
}

// 0xE2 is the first UTF-8 byte of U+2028 and U+2029 but also of others such as the euro sign, so a
// hit only means that the full scan must look closer.
bool needsHtmlEscape(char c) { return c == '<' || c == '>' || c == '&' || c == '\xE2'; }

std::string escapeHtml(std::string text) {
  // Most texts (every log line's JSON) hold nothing to escape. A plain scan:
  // find_first_of looks each character up in the set with a call of its own.
  if (std::none_of(text.begin(), text.end(), needsHtmlEscape)) return text;
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else if (static_cast<unsigned char>(c) == 0xE2 && i + 2 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      // The loop's own step passes the third byte of the sequence.
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::optional<std::int64_t> parseDecimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  bool negative = false;
  std::size_t i = 0;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return std::nullopt;
  // Accumulate as a negative number so that the minimum fits.
  std::int64_t value = 0;
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Checks before multiplying, as signed overflow is undefined. With value at
    // -922337203685477580, a digit 8 gives a bound of the same number and passes, reaching the
    // minimum exactly; a digit 9 gives a bound ending in 579 and is refused.
    if (value < (kMin + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    // The minimum has no positive counterpart in int64, so "9223372036854775808" fails while the
    // same digits after "-" are accepted.
    if (value == kMin) return std::nullopt;
    value = -value;
  }
  return value;
}

std::int64_t numberOrZero(std::string_view text) { return parseDecimal(text).value_or(0); }

std::string formatDuration(std::chrono::nanoseconds duration) {
  const std::int64_t count = duration.count();
  // Negating as unsigned also holds for the smallest count, whose negation would overflow int64.
  std::uint64_t u =
      count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
  std::string out;
  if (u == 0) return "0s";
  if (u < 1000000000ULL) {
    int precision;
    std::string unit;
    if (u < 1000ULL) {
      precision = 0;
      unit = "ns";
    } else if (u < 1000000ULL) {
      precision = 3;
      unit = "\xC2\xB5s";  // µs
    } else {
      precision = 6;
      unit = "ms";
    }
    out = unit;
    // For 1200000 ns the fraction 200000 is written as ".2" before "ms" and 1 is returned, which
    // gives "1.2ms".
    u = appendFraction(out, u, precision);
    out = std::to_string(u) + out;
  } else {
    out = "s";
    u = appendFraction(out, u, 9);
    // For 60.5 s the text is ".5s" and u is 60 here: 60 % 60 puts "0" in front, then the one
    // minute left gives "1m0.5s".
    out = std::to_string(u % 60) + out;
    u /= 60;
    if (u > 0) {
      out = std::to_string(u % 60) + "m" + out;
      u /= 60;
      // Hours are the largest unit and aren't reduced to days: 90000 s reads "25h0m0s".
      if (u > 0) out = std::to_string(u) + "h" + out;
    }
  }
  return count < 0 ? "-" + out : out;
}

std::string quoteText(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    // As an unsigned value a byte of a multi-byte character is above 0x7f and is copied unchanged;
    // as a negative char it would pass for a control character below.
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\v':
        out += "\\v";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += fmt::format("\\x{:02x}", c);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string htmlSafeJson(const nlohmann::json& value) {
  return escapeHtml(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The same for ordered_json, which writes its members in insertion order where json sorts them by
// key.
std::string htmlSafeJson(const nlohmann::ordered_json& value) {
  return escapeHtml(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::string htmlSafeJsonString(std::string_view text) {
  return htmlSafeJson(nlohmann::json(std::string(text)));
}

std::int64_t unixNanos() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t unixSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace kiv::engine
