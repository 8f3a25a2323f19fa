#pragma once

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <map>
#include <string>

#include "lib/utils/result.h"

// The engine's own HTTP calls to the provider: a GET and multipart form POSTs.
// Every status is accepted and the body is used as it comes. HTTPS verifies
// the certificate chain and the host name.
namespace kiv::engine {

using FormMap = std::map<std::string, std::string>;
using HeaderMap = std::map<std::string, std::string>;

// GET with the User-Agent "Norwaldin"; 10 s for the whole exchange.
boost::asio::awaitable<Result<std::string>> HttpGet(std::string url);

// Multipart form POST with the User-Agent "Brevon" and "Connection: close";
// 5 s. A failure is written to standard output and its text is returned in
// place of the body, so callers treat every result as a body.
boost::asio::awaitable<std::string> PostWithFormData(std::string url, FormMap fields);

// The same with extra request headers; failures come back as errors and are
// not printed.
boost::asio::awaitable<Result<std::string>> PostWithFormDataHeader(std::string url, FormMap fields,
                                                                   HeaderMap headers);

// The multipart body of the fields for a boundary (exposed for tests).
std::string multipartBody(const FormMap& fields, const std::string& boundary);

}  // namespace kiv::engine
