/*
 * Recognises HTTP proxy requests and turns the bytes of a head into an HTTPRequest with the
 * host:port to dial. IsHTTP and headLength look at raw bytes and need no parsed request.
 * parseHttpHead splits the first line, then takes the target from a CONNECT's own words or from
 * the URL that getHTTPURL builds with the Host header. Nothing is shared between calls.
 */
#include "lib/utils/https5.h"

#include <boost/url/parse.hpp>

#include <array>
#include <cctype>

namespace kiv::engine {
namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The result is a view into `text` and lives no longer than it; text made up only of `set` gives
// an empty view.
std::string_view trimmed(std::string_view text, std::string_view set) {
  const std::size_t first = text.find_first_not_of(set);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(set);
  return text.substr(first, last - first + 1);
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The first two white-space separated words of a line.
std::pair<std::string, std::string> firstTwoWords(std::string_view line) {
  // Words that aren't found stay empty, which parseHttpHead takes as a malformed line.
  std::array<std::string, 2> words;
  std::size_t found = 0;
  std::size_t i = 0;
  while (found < 2 && i < line.size()) {
    while (i < line.size() && isSpace(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !isSpace(line[i])) ++i;
    if (i > start) words[found++] = std::string(line.substr(start, i - start));
  }
  return {words[0], words[1]};
}

std::string getHTTPURL(const HTTPRequest& request) {
  const std::string& target = request.hostOrURL;
  if (target.empty() || target[0] != '/') return target;
  const std::string host = request.getHeader("host");
  if (host.empty()) return {};
  return "http://" + host + target;
}

}  // namespace

std::string HTTPRequest::getHeader(std::string_view name) const {
  return headerValue(HeadBuf, name);
}

std::string headerValue(std::string_view head, std::string_view name) {
  const std::string wanted = upper(name);
  std::string_view rest = head;
  for (;;) {
    // Lines end in CR LF or a bare line feed; the CR goes with the trimming.
    const std::size_t end = rest.find('\n');
    std::string_view piece = trimmed(rest.substr(0, end), "\r\n ");
    // Only the first colon splits, so "Host: h:8080" keeps its port in the value.
    const std::size_t colon = piece.find(':');
    if (colon != std::string_view::npos && upper(trimmed(piece.substr(0, colon), " ")) == wanted) {
      return std::string(trimmed(piece.substr(colon + 1), " "));
    }
    // Checked after the comparison, so a last line without a line feed is searched too.
    if (end == std::string_view::npos) return {};
    rest = rest.substr(end + 1);
  }
}

// For "GET / HTTP/1.1\r\n\r\n" the first line feed is at 15, the CR at 16 is skipped, and the line
// feed at 17 gives 18. If the bytes stop after that CR, the result is npos and the search must be
// repeated with more input.
std::size_t headLength(std::string_view bytes) {
  for (std::size_t lineFeed = bytes.find('\n'); lineFeed != std::string_view::npos;
       lineFeed = bytes.find('\n', lineFeed + 1)) {
    std::size_t next = lineFeed + 1;
    if (next < bytes.size() && bytes[next] == '\r') ++next;
    if (next < bytes.size() && bytes[next] == '\n') return next + 1;
  }
  return std::string_view::npos;
}

// "GET" and "get" match, "Get" doesn't. What follows the word is not looked at, and input shorter
// than a method can't match it.
bool IsHTTP(std::string_view bytes) {
  static constexpr std::array<std::string_view, 9> kMethods = {
      "GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH"};
  for (const auto method : kMethods) {
    if (bytes.size() < method.size()) continue;
    const std::string_view start = bytes.substr(0, method.size());
    if (start == method) return true;
    bool lower = true;
    for (std::size_t i = 0; i < method.size() && lower; ++i) {
      lower = start[i] == static_cast<char>(std::tolower(static_cast<unsigned char>(method[i])));
    }
    if (lower) return true;
  }
  return false;
}

std::string headExcerpt(std::string_view head) {
  if (head.size() > 50) return std::string(head.substr(0, 50));
  // Without this, size() - 1 below would wrap around.
  if (head.empty()) return {};
  return std::string(head.substr(0, head.size() - 1));
}

// "example.com" becomes "example.com:80" and "[::1]" becomes "[::1]:80", while "[::1]:8080" stays.
// The closing bracket decides for bracketed hosts, whose own colons say nothing about a port.
std::string addPortIfNot(std::string host, std::string_view method) {
  const std::string port = method == "CONNECT" ? "443" : "80";
  const bool bracketed = !host.empty() && host.front() == '[';
  if ((!bracketed && host.find(':') == std::string::npos) || (bracketed && host.back() == ']')) {
    host += ":" + port;
  }
  return host;
}

// A first line that can't be read asks for the connection to be closed; a URL that can't be parsed
// doesn't, so the caller may still answer.
HeadOutcome parseHttpHead(std::string head) {
  const std::size_t lineFeed = head.find('\n');
  if (lineFeed == std::string::npos) {
    return {Error{"http decoder data line err:" + headExcerpt(head)}, true};
  }
  HTTPRequest request;
  auto [method, target] = firstTwoWords(std::string_view(head).substr(0, lineFeed));
  if (method.empty() || target.empty()) {
    return {Error{"http decoder data err:" + headExcerpt(head)}, true};
  }
  // The method and target are copies, so the head can be moved now. It must be in place before
  // getHTTPURL, which looks up the Host header in HeadBuf.
  request.HeadBuf = std::move(head);
  request.Method = upper(method);
  request.hostOrURL = std::move(target);
  // A CONNECT target is a host and port, not a URL, so URL stays empty.
  if (request.Method == "CONNECT") {
    request.Host = addPortIfNot(request.hostOrURL, request.Method);
    return {std::move(request), false};
  }
  request.URL = getHTTPURL(request);
  auto parsed = boost::urls::parse_uri_reference(request.URL);
  if (!parsed) {
    return {Error{"parse \"" + request.URL + "\": " + parsed.error().message()}, false};
  }
  request.Host = addPortIfNot(std::string(parsed->encoded_host_and_port()), request.Method);
  return {std::move(request), false};
}

}  // namespace kiv::engine
