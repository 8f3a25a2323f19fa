// The control API's form readers, which any local program can feed: URL-encoded
// bodies and queries, multipart bodies with their boundary, and the numbers
// read from form fields. An input is a content type, a line feed and a body.
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "lib/utils/form.h"
#include "lib/utils/go_text.h"

namespace {

using namespace kiv::engine;

// A strict decimal integer as the standard library reads one: an optional
// sign, digits only, within int64.
std::optional<std::int64_t> referenceDecimal(std::string_view text) {
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string signedDigits = (negative ? "-" : "") + std::string(digits);
  std::int64_t value = 0;
  const char* end = signedDigits.data() + signedDigits.size();
  const auto [stop, error] = std::from_chars(signedDigits.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

void checkNumber(std::string_view text) {
  const auto number = parseDecimal(text);
  FUZZ_CHECK(number == referenceDecimal(text));
  FUZZ_CHECK(numberOrZero(text) == number.value_or(0));
  if (number) FUZZ_CHECK(parseDecimal(std::to_string(*number)) == number);
}

std::string percentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

void checkUrlEncoded(std::string_view text) {
  const FormFields fields = parseUrlEncoded(text);
  for (const auto& [name, value] : fields.all()) {
    FUZZ_CHECK(fields.find(name).has_value());
    checkNumber(value);
  }
  // Writing the fields fully escaped and reading them again gives them back.
  std::string written;
  for (const auto& [name, value] : fields.all()) {
    if (!written.empty()) written += '&';
    written += percentEncoded(name) + "=" + percentEncoded(value);
  }
  FUZZ_CHECK(parseUrlEncoded(written).all() == fields.all());
}

bool isPlainName(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (!std::isalnum(c) && c != '_' && c != '-' && c != '.') return false;
  }
  return true;
}

// Writes the fields as a multipart body, with a part without headers and a
// file part between them, which a reader must pass over.
std::string multipartBody(const FormFields& fields, std::string_view boundary) {
  const std::string delimiter = "--" + std::string(boundary);
  std::string body = "preamble\r\n";
  for (const auto& [name, value] : fields.all()) {
    body += delimiter + "\r\nContent-Disposition: form-data; name=\"" + name +
            "\"; filename=\"f.txt\"\r\nContent-Type: text/plain\r\n\r\nfile\r\n";
    body += delimiter + "\r\n\r\nno headers\r\n";
    body += delimiter + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
            value + "\r\n";
  }
  return body + delimiter + "--\r\n";
}

void checkMultipart(std::string_view contentType, std::string_view body) {
  const auto boundary = multipartBoundary(contentType);
  if (!boundary) return;
  FUZZ_CHECK(!boundary->empty() && boundary->size() <= 200);
  FUZZ_CHECK(mediaType(contentType) == "multipart/form-data");
  const auto fields = parseMultipart(body, *boundary);
  if (!fields) {
    FUZZ_CHECK(parseFormBody(contentType, body).empty());
    return;
  }
  FUZZ_CHECK(parseFormBody(contentType, body).all() == fields->all());
  bool writable = boundary->find_first_of("\r\n") == std::string::npos;
  for (const auto& [name, value] : fields->all()) {
    FUZZ_CHECK(body.find(value) != std::string_view::npos);
    checkNumber(value);
    writable = writable && isPlainName(name) && value.find("--" + *boundary) == std::string::npos;
  }
  if (writable) {
    const auto again = parseMultipart(multipartBody(*fields, *boundary), *boundary);
    FUZZ_CHECK(again && again->all() == fields->all());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [contentType, body] = kiv::fuzz::splitFirstLine(kiv::fuzz::asText(data, size));
  checkNumber(contentType);
  checkUrlEncoded(body);
  checkMultipart(contentType, body);
  if (mediaType(contentType) == "application/x-www-form-urlencoded") {
    FUZZ_CHECK(parseFormBody(contentType, body).all() == parseUrlEncoded(body).all());
  }
  return 0;
}
