#pragma once

#include <optional>
#include <string>
#include <string_view>

// Gateways expect origin-form request lines; clients that use the port as an
// HTTP proxy send absolute URIs. The first request head of a plain HTTP
// connection is rewritten for GET, POST and OPTIONS.
namespace kiv::engine::proxy {

// "GET http://10.1.2.3/a/b HTTP/1.1..." -> "GET /a/b HTTP/1.1..." (method
// word and blank kept as written, an empty path becomes "/"); nothing when the
// bytes don't start with the method word (any case) and a blank followed by
// an "http://" target.
std::optional<std::string> SetHttpGet(std::string_view bytes);
std::optional<std::string> SetHttpPOST(std::string_view bytes);
std::optional<std::string> SetHttpOPTIONS(std::string_view bytes);

// The three in turn; the bytes unchanged when none applies.
std::string rewriteAbsoluteRequest(std::string_view bytes);

// A request head (through its empty line) with every Connection header
// replaced by "Connection: close", so that the upstream answers this one
// request and then ends the connection. Lines keep the head's own line ends.
std::string withConnectionClose(std::string_view head);

}  // namespace kiv::engine::proxy
