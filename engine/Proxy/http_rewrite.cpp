/*
 * Edits the head of a plain HTTP request as text before it goes upstream. rewriteAbsoluteRequest
 * tries three method wrappers around one shared rewrite, which cuts the scheme and authority out
 * of the request line, while withConnectionClose goes through the header lines one by one. Both
 * build a new string, leave their input untouched and copy the bytes after the edited part as they
 * are.
 */
#include "Proxy/http_rewrite.h"

#include <cctype>

namespace kiv::engine::proxy {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter: std::tolower is undefined for the negative values a plain char can hold.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::optional<std::string> rewrite(std::string_view bytes, std::string_view method) {
  // Being longer than the method word makes the index below valid and keeps targetStart within the
  // bytes, so substr can't throw.
  if (bytes.size() <= 9 || bytes.size() <= method.size()) return std::nullopt;
  if (!equalsIgnoringCase(bytes.substr(0, method.size()), method)) return std::nullopt;
  if (bytes[method.size()] != ' ') return std::nullopt;
  const std::size_t targetStart = method.size() + 1;
  constexpr std::string_view kScheme = "http://";
  if (!equalsIgnoringCase(bytes.substr(targetStart, kScheme.size()), kScheme)) return std::nullopt;
  // The request target ends at the next blank or line end.
  std::size_t targetEnd = bytes.find_first_of(" \r\n", targetStart);
  if (targetEnd == std::string_view::npos) targetEnd = bytes.size();
  const std::size_t authorityStart = targetStart + kScheme.size();
  const std::size_t pathStart = bytes.find_first_of("/?#", authorityStart);
  std::string result(bytes.substr(0, targetStart));
  if (pathStart == std::string_view::npos || pathStart >= targetEnd) {
    result += "/";
    result += bytes.substr(targetEnd);
  } else {
    if (bytes[pathStart] != '/') result += "/";
    result += bytes.substr(pathStart);
  }
  return result;
}

}  // namespace

std::optional<std::string> SetHttpGet(std::string_view bytes) { return rewrite(bytes, "GET"); }
std::optional<std::string> SetHttpPOST(std::string_view bytes) { return rewrite(bytes, "POST"); }
std::optional<std::string> SetHttpOPTIONS(std::string_view bytes) {
  return rewrite(bytes, "OPTIONS");
}

std::string withConnectionClose(std::string_view head) {
  const std::size_t firstLineEnd = head.find('\n');
  if (firstLineEnd == std::string_view::npos) return std::string(head);
  const bool crlf = firstLineEnd > 0 && head[firstLineEnd - 1] == '\r';
  std::string out(head.substr(0, firstLineEnd + 1));
  std::size_t start = firstLineEnd + 1;
  while (start < head.size()) {
    std::size_t end = head.find('\n', start);
    end = end == std::string_view::npos ? head.size() : end + 1;
    const std::string_view line = head.substr(start, end - start);
    start = end;
    if (line == "\n" || line == "\r\n") {
      // The empty line that ends the head: ours goes just before it.
      out += crlf ? "Connection: close\r\n" : "Connection: close\n";
      out += line;
      break;
    }
    const std::size_t colon = line.find(':');
    // A line without a colon gets an empty name, so it is kept.
    std::string_view name = line.substr(0, colon == std::string_view::npos ? 0 : colon);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    // The whole name is compared, so a Proxy-Connection line stays.
    if (!equalsIgnoringCase(name, "Connection")) out += line;
  }
  out += head.substr(start);
  return out;
}

std::string rewriteAbsoluteRequest(std::string_view bytes) {
  if (auto rewritten = SetHttpGet(bytes)) return std::move(*rewritten);
  if (auto rewritten = SetHttpPOST(bytes)) return std::move(*rewritten);
  if (auto rewritten = SetHttpOPTIONS(bytes)) return std::move(*rewritten);
  return std::string(bytes);
}

}  // namespace kiv::engine::proxy
