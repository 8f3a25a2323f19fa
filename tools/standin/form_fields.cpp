/*
 * Turns form bodies and query strings into name and value pairs, kept in the order they arrive.
 * parseForm chooses a parser by media type; the multipart parser takes its boundary from the same
 * header and each part's name from the part's own headers. Repeated names all stay in the list,
 * and findField settles on the first. Malformed input raises no error: a bad escape stays as text,
 * and a broken multipart body ends the parsing with the fields found so far.
 */
#include "form_fields.h"

#include <boost/algorithm/string/predicate.hpp>

#include <cctype>

namespace kiv::standin {
namespace {

// The -1 lies outside the digit values 0 to 15, so callers test for >= 0 before they combine
// digits.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes in one pass and never rereads its output: "%21" gives 2 * 16 + 1 = 33, which is "!",
// while "%2541" gives "%41" and stops there.
std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      // The bound i + 2 < size keeps both digits inside the text; in "%2" it fails (0 + 2 < 2), so
      // the "%" is copied as it is.
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
               hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      // Skips the two digits; the loop's own ++i steps past the "%".
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// The result is a view into the caller's text and lives no longer than that. The casts matter
// because std::isspace is undefined for negative char values.
std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// The value of `name=` among the ";"-separated parameters of a header value, unquoted.
std::optional<std::string> headerParameter(std::string_view value, std::string_view name) {
  std::size_t start = 0;
  while (start <= value.size()) {
    const auto end = std::min(value.find(';', start), value.size());
    const auto piece = trim(value.substr(start, end - start));
    const auto eq = piece.find('=');
    if (eq != std::string_view::npos &&
        boost::algorithm::iequals(trim(piece.substr(0, eq)), name)) {
      auto parameter = trim(piece.substr(eq + 1));
      // The length test keeps a single quote mark from counting as both the opening and the
      // closing one.
      if (parameter.size() >= 2 && parameter.front() == '"' && parameter.back() == '"') {
        parameter = parameter.substr(1, parameter.size() - 2);
      }
      return std::string(parameter);
    }
    // After the last piece, end equals the size, so start becomes size + 1 and the loop stops.
    start = end + 1;
  }
  return std::nullopt;
}

// The "name" parameter of a part's Content-Disposition header.
std::optional<std::string> partName(std::string_view headers) {
  std::size_t start = 0;
  while (start < headers.size()) {
    const auto end = std::min(headers.find("\r\n", start), headers.size());
    const auto line = headers.substr(start, end - start);
    const auto colon = line.find(':');
    if (colon != std::string_view::npos &&
        boost::algorithm::iequals(trim(line.substr(0, colon)), "content-disposition")) {
      return headerParameter(line.substr(colon + 1), "name");
    }
    start = end + 2;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> findField(const FormFields& fields, std::string_view name) {
  for (const auto& [key, value] : fields) {
    if (key == name) return value;
  }
  return std::nullopt;
}

// Splits before decoding, so an escaped separator stays data: "a=1%262" gives "1&2" for a. Only
// the first "=" divides a pair: "a=b=c" gives "b=c".
FormFields parseUrlEncoded(std::string_view text) {
  FormFields fields;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = std::min(text.find('&', start), text.size());
    const auto pair = text.substr(start, end - start);
    if (!pair.empty()) {
      const auto eq = pair.find('=');
      if (eq == std::string_view::npos) {
        // A name without "=" is kept as a field with an empty value.
        fields.emplace_back(percentDecode(pair), std::string());
      } else {
        fields.emplace_back(percentDecode(pair.substr(0, eq)), percentDecode(pair.substr(eq + 1)));
      }
    }
    start = end + 1;
  }
  return fields;
}

FormFields parseMultipart(std::string_view body, std::string_view boundary) {
  FormFields fields;
  // With an empty boundary the delimiter would be a bare "--", which ordinary content may contain.
  if (boundary.empty()) return fields;
  const std::string delimiter = "--" + std::string(boundary);
  auto position = body.find(delimiter);
  while (position != std::string_view::npos) {
    position += delimiter.size();
    if (body.substr(position, 2) == "--") break;  // the closing delimiter
    if (body.substr(position, 2) == "\r\n") position += 2;
    const auto headersEnd = body.find("\r\n\r\n", position);
    if (headersEnd == std::string_view::npos) break;
    const auto contentStart = headersEnd + 4;
    // The line break before a delimiter belongs to the delimiter, so it is searched for too and
    // stays out of the content.
    const auto next = body.find("\r\n" + delimiter, contentStart);
    // A part that no delimiter follows is dropped, as in a body that was cut short.
    if (next == std::string_view::npos) break;
    if (auto name = partName(body.substr(position, headersEnd - position))) {
      fields.emplace_back(std::move(*name),
                          std::string(body.substr(contentStart, next - contentStart)));
    }
    // Steps over the line break only, leaving position on the delimiter, whose length the loop
    // adds at its top.
    position = next + 2;
  }
  return fields;
}

FormFields parseForm(std::string_view contentType, std::string_view body) {
  const auto semicolon = contentType.find(';');
  // Without a semicolon the position is npos and substr takes the whole header value.
  const auto mediaType = trim(contentType.substr(0, semicolon));
  if (boost::algorithm::iequals(mediaType, "application/x-www-form-urlencoded")) {
    return parseUrlEncoded(body);
  }
  if (boost::algorithm::iequals(mediaType, "multipart/form-data")) {
    const auto boundary = headerParameter(contentType, "boundary");
    return boundary ? parseMultipart(body, *boundary) : FormFields{};
  }
  return {};
}

}  // namespace kiv::standin
