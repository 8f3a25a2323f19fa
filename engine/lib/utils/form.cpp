/*
 * Turns URL-encoded text and multipart bodies into named fields. parseFormBody() picks the parser
 * by the lower-cased media type and, for multipart, first takes the boundary from the same header.
 * The two parsers treat bad input differently: URL-encoded reading drops the bad pair and goes on,
 * while multipart reading gives up the whole body, which parseFormBody() then reports as no
 * fields. Fields keep the order of the input, and find() relies on that to return the first of a
 * repeated name.
 */
#include "lib/utils/form.h"

#include <boost/url/encoding_opts.hpp>
#include <boost/url/pct_string_view.hpp>

#include <algorithm>
#include <cctype>

namespace kiv::engine {
namespace {

std::string lowerCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Strips blanks and tabs only. The result is a view into the same text, so it lives no longer than
// that text.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool isEscape(char c) { return c == '%' || c == '+'; }

std::optional<std::string> decodeComponent(std::string_view encoded) {
  // Most names and values hold no escape: nothing to check or decode.
  if (std::none_of(encoded.begin(), encoded.end(), isEscape)) return std::string(encoded);
  // The check finds a "%" without two hex digits after it, as in "50%" or "%zz", and gives an
  // error instead of throwing.
  auto checked = boost::urls::make_pct_string_view(encoded);
  if (!checked) return std::nullopt;
  boost::urls::encoding_opts options;
  // With this option "x+y%2B" decodes to "x y+"; without it the plus would stay a plus.
  options.space_as_plus = true;
  // Decoded in one pass, not a character at a time through decode_view's iterator.
  return checked->decode(options);
}

// The value of one parameter (name=value or name="value") of a header value
// such as Content-Disposition or Content-Type.
std::optional<std::string> headerParameter(std::string_view header, std::string_view name) {
  // The search starts at the first ";", so the leading value, such as form-data, is not taken for
  // a parameter. Only the header's names are lower-cased: `name` must be passed in lower case to
  // match.
  std::size_t pos = header.find(';');
  while (pos != std::string_view::npos) {
    std::string_view rest = header.substr(pos + 1);
    const std::size_t next = rest.find(';');
    std::string_view item = trimmed(rest.substr(0, next));
    const std::size_t eq = item.find('=');
    if (eq != std::string_view::npos && lowerCase(trimmed(item.substr(0, eq))) == name) {
      std::string_view value = trimmed(item.substr(eq + 1));
      // The length check matters for a value that is a single quote mark: it is both front and
      // back, and the size less 2 would wrap round.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      return std::string(value);
    }
    // `next` counts from just after the current ";", so it is turned back into a position in the
    // header. In "a; b=1; c=2" pos is 1 and next is 4, which gives 6, the second ";".
    pos = next == std::string_view::npos ? next : pos + 1 + next;
  }
  return std::nullopt;
}

}  // namespace

void FormFields::add(std::string name, std::string value) {
  fields_.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string> FormFields::find(std::string_view name) const {
  for (const auto& [key, value] : fields_) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::string FormFields::value(std::string_view name, std::string_view fallback) const {
  auto found = find(name);
  return found ? *found : std::string(fallback);
}

FormFields parseUrlEncoded(std::string_view text) {
  FormFields fields;
  while (!text.empty()) {
    const std::size_t amp = text.find('&');
    std::string_view pair = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
    // Empty pairs come from "&&" or a leading "&". The raw text is tested for ";", so an escaped
    // "%3B" is still accepted.
    if (pair.empty() || pair.find(';') != std::string_view::npos) continue;
    // Only the first "=" divides: "b=1=2" gives b the value "1=2", and "a" alone gives a an empty
    // value.
    const std::size_t eq = pair.find('=');
    auto name = decodeComponent(pair.substr(0, eq));
    auto value =
        decodeComponent(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
    if (!name || !value) continue;
    fields.add(std::move(*name), std::move(*value));
  }
  return fields;
}

std::string mediaType(std::string_view contentType) {
  return lowerCase(trimmed(contentType.substr(0, contentType.find(';'))));
}

std::optional<std::string> multipartBoundary(std::string_view contentType) {
  if (mediaType(contentType) != "multipart/form-data") return std::nullopt;
  auto boundary = headerParameter(contentType, "boundary");
  // An empty boundary would leave "--" as the whole delimiter, which ordinary content may hold.
  if (!boundary || boundary->empty() || boundary->size() > 200) return std::nullopt;
  return boundary;
}

std::optional<FormFields> parseMultipart(std::string_view body, std::string_view boundary) {
  const std::string delimiter = "--" + std::string(boundary);
  // Text before the first delimiter is skipped.
  std::size_t pos = body.find(delimiter);
  if (pos == std::string_view::npos) return std::nullopt;
  FormFields fields;
  for (;;) {
    pos += delimiter.size();
    // The delimiter was found in the body, so pos is at most its size and substr can't throw; at
    // the very end it gives an empty view, and the missing line end below refuses the body.
    if (body.substr(pos, 2) == "--") return fields;  // closing delimiter
    // The rest of the delimiter line (transport padding) ends with CRLF.
    const std::size_t lineEnd = body.find("\r\n", pos);
    if (lineEnd == std::string_view::npos) return std::nullopt;
    // The search starts on the delimiter line's own CRLF, so that a part with no headers, whose
    // blank line follows at once, is found with headersEnd equal to lineEnd.
    const std::size_t headersEnd = body.find("\r\n\r\n", lineEnd);
    if (headersEnd == std::string_view::npos) return std::nullopt;
    // A part without headers has no name; the headers of the next part aren't its own.
    const std::string_view headers = headersEnd == lineEnd
                                         ? std::string_view{}
                                         : body.substr(lineEnd + 2, headersEnd - lineEnd - 2);
    const std::size_t contentStart = headersEnd + 4;
    // The CRLF before a delimiter belongs to the delimiter and not to the content. Line breaks
    // inside the content are kept as they came.
    const std::size_t next = body.find("\r\n" + delimiter, contentStart);
    if (next == std::string_view::npos) return std::nullopt;
    const std::string_view content = body.substr(contentStart, next - contentStart);

    std::optional<std::string> name;
    bool isFile = false;
    std::size_t lineStart = 0;
    while (lineStart <= headers.size()) {
      const std::size_t end = headers.find("\r\n", lineStart);
      const std::string_view line = headers.substr(
          lineStart, end == std::string_view::npos ? std::string_view::npos : end - lineStart);
      const std::size_t colon = line.find(':');
      if (colon != std::string_view::npos &&
          lowerCase(trimmed(line.substr(0, colon))) == "content-disposition") {
        const std::string_view value = line.substr(colon + 1);
        name = headerParameter(value, "name");
        isFile = headerParameter(value, "filename").has_value();
      }
      if (end == std::string_view::npos) break;
      lineStart = end + 2;
    }
    if (name && !isFile) fields.add(std::move(*name), std::string(content));
    // Steps over that CRLF onto the delimiter itself, where the top of the loop expects pos to be.
    pos = next + 2;
  }
}

FormFields parseFormBody(std::string_view contentType, std::string_view body) {
  const std::string type = mediaType(contentType);
  if (type == "application/x-www-form-urlencoded") return parseUrlEncoded(body);
  if (auto boundary = multipartBoundary(contentType)) {
    if (auto fields = parseMultipart(body, *boundary)) return std::move(*fields);
  }
  return {};
}

}  // namespace kiv::engine
