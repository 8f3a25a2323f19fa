#pragma once

#include <string>
#include <string_view>

#include "lib/utils/result.h"

// Recognising and reading the head of an HTTP proxy request.
namespace kiv::engine {

// A parsed proxy request head.
struct HTTPRequest {
  std::string HeadBuf;    // the bytes read from the client
  std::string Host;       // the target host:port to dial
  std::string Method;     // upper case
  std::string URL;        // the absolute URL of a non-CONNECT request
  std::string hostOrURL;  // the request target as the client wrote it
  bool IsSNI = false;

  // The value of a header of the head, or "".
  std::string getHeader(std::string_view name) const;
};

// The value of the first header `name` (any case) of a head, blanks
// trimmed, or "". Lines may end in CR LF or in a bare line feed.
std::string headerValue(std::string_view head, std::string_view name);

// The length of a head through the empty line that ends it, or npos while it
// has not arrived. Lines may end in CR LF or in a bare line feed.
std::size_t headLength(std::string_view bytes);

// True when the bytes begin with one of the nine method words, all upper or
// all lower case.
bool IsHTTP(std::string_view bytes);

// What reading a head gave: the request, or an error and whether the
// connection must be closed without a word.
struct HeadOutcome {
  Result<HTTPRequest> request;
  bool closeConnection = false;
};

// Parses a head that was read from the client (the bytes of one read).
HeadOutcome parseHttpHead(std::string head);

// The text an error shows of a head: its first 50 bytes, or all but its last byte.
std::string headExcerpt(std::string_view head);

// Appends the default port (443 for CONNECT, 80 otherwise) when the host has none.
std::string addPortIfNot(std::string host, std::string_view method);

}  // namespace kiv::engine
