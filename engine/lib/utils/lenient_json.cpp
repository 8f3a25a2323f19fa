#include "lib/utils/lenient_json.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace kiv::engine::lenient {

void Reader::text(const Json& value, std::string& out) {
  if (value.is_null()) return;
  if (!value.is_string()) {
    ok_ = false;
    return;
  }
  out = value.get<std::string>();
}

void Reader::integer(const Json& value, std::int64_t& out) {
  if (value.is_null()) return;
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    out = value.get<std::int64_t>();
  } else if (value.is_number_unsigned() &&
             value.get<std::uint64_t>() <=
                 static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    out = static_cast<std::int64_t>(value.get<std::uint64_t>());
  } else {
    ok_ = false;
  }
}

void Reader::integer(const Json& value, int& out) {
  std::int64_t wide = out;
  const bool before = ok_;
  integer(value, wide);
  if (ok_ != before) return;
  out = static_cast<int>(wide);
}

void Reader::boolean(const Json& value, bool& out) {
  if (value.is_null()) return;
  if (!value.is_boolean()) {
    ok_ = false;
    return;
  }
  out = value.get<bool>();
}

std::string foldedKey(const std::string& key) {
  std::string out = key;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

namespace {

bool isNumberCharacter(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// A number token that a double can't hold (1e999, or hundreds of digits).
bool isHugeNumber(std::string_view token) {
  if (token.find_first_of("eE") == std::string_view::npos && token.size() < 300) return false;
  const std::string copy(token);
  return !std::isfinite(std::strtod(copy.c_str(), nullptr));
}

// JSON allows numbers of any size, but the parser refuses the whole text at
// one beyond a double. A record reader must instead pass over such a value
// under a key it doesn't know, and refuse it in a field it reads, so each
// becomes [], which no text, number or bool field accepts.
std::string withoutHugeNumbers(const std::string& text) {
  std::string out;
  std::size_t copied = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\') ++i;
      }
      ++i;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      const std::size_t start = i;
      while (i < text.size() && isNumberCharacter(text[i])) ++i;
      if (isHugeNumber(std::string_view(text).substr(start, i - start))) {
        out.append(text, copied, start - copied);
        out += "[]";
        copied = i;
      }
    } else {
      ++i;
    }
  }
  if (copied == 0) return text;
  out.append(text, copied, std::string::npos);
  return out;
}

// The parser's message ends with the token it stopped at ("last read:
// '...'"), which can be most of the text (an unterminated string). Callers
// show the text beside the message, so the token is cut to an excerpt.
std::string withTokenExcerpt(std::string message) {
  constexpr std::string_view kLastRead = "last read: '";
  constexpr std::size_t kExcerpt = 32;
  const std::size_t found = message.find(kLastRead);
  if (found == std::string::npos) return message;
  const std::size_t tokenStart = found + kLastRead.size();
  std::size_t tokenEnd = message.rfind("'; expected ");
  if (tokenEnd == std::string::npos || tokenEnd < tokenStart) tokenEnd = message.rfind('\'');
  if (tokenEnd == std::string::npos || tokenEnd < tokenStart + kExcerpt) return message;
  message.replace(tokenStart + kExcerpt, tokenEnd - tokenStart - kExcerpt, "...");
  return message;
}

}  // namespace

bool parse(const std::string& text, Json& out, std::string& error) {
  try {
    out = Json::parse(withoutHugeNumbers(text));
    return true;
  } catch (const Json::exception& e) {
    error = withTokenExcerpt(e.what());
    return false;
  }
}

}  // namespace kiv::engine::lenient
