#include "lib/utils/lenient_json.h"

#include <limits>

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
             value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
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

bool parse(const std::string& text, Json& out, std::string& error) {
  try {
    out = Json::parse(text);
    return true;
  } catch (const Json::parse_error& e) {
    error = e.what();
    return false;
  }
}

}  // namespace kiv::engine::lenient
