/*
 * Builds the engine's GET and multipart POST requests and hands them to performHttp(). Both POST
 * calls share formPost(), which draws a fresh boundary and uses it in the Content-Type header and
 * in the body, since the two must agree. They differ in the extra headers and in how a failure
 * reaches the caller.
 */
#include "lib/utils/functions.h"

#include <random>

#include "lib/utils/http_client.h"
#include "lib/utils/log.h"

namespace kiv::engine {
namespace {

std::string randomBoundary() {
  // Each thread seeds a generator of its own, so drawing a boundary needs no lock.
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<int> digit(0, 15);
  std::string boundary;
  for (int i = 0; i < 60; ++i) boundary += "0123456789abcdef"[digit(generator)];
  return boundary;
}

// Keeps a quote or backslash in a field name from ending the quoted parameter early: a"b becomes
// a\"b.
std::string escapeQuotes(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

HttpExchange formPost(std::string url, const FormMap& fields) {
  const std::string boundary = randomBoundary();
  HttpExchange exchange;
  exchange.method = "POST";
  exchange.url = std::move(url);
  exchange.limit = std::chrono::seconds(5);
  exchange.headers.emplace_back("Content-Type", "multipart/form-data; boundary=" + boundary);
  exchange.headers.emplace_back("User-Agent", "Brevon");
  exchange.headers.emplace_back("Connection", "close");
  exchange.body = multipartBody(fields, boundary);
  return exchange;
}

}  // namespace

// Values are copied as they are, so the boundary must not occur in them; 60 random hex digits make
// that very unlikely. With no fields the body is just the closing delimiter.
std::string multipartBody(const FormMap& fields, const std::string& boundary) {
  std::string body;
  for (const auto& [name, value] : fields) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + escapeQuotes(name) + "\"\r\n\r\n";
    body += value;
    body += "\r\n";
  }
  body += "--" + boundary + "--\r\n";
  return body;
}

// The URL is taken by value so that it lives in the coroutine's frame: the body runs only once
// awaited, when a caller's temporary could be gone.
boost::asio::awaitable<Result<std::string>> HttpGet(std::string url) {
  HttpExchange exchange;
  exchange.url = std::move(url);
  exchange.limit = std::chrono::seconds(10);
  exchange.headers.emplace_back("User-Agent", "Norwaldin");
  co_return co_await performHttp(std::move(exchange));
}

boost::asio::awaitable<std::string> PostWithFormData(std::string url, FormMap fields) {
  HttpExchange exchange = formPost(std::move(url), fields);
  auto result = co_await performHttp(std::move(exchange));
  if (!result) {
    printLine(result.error());
    co_return result.error();
  }
  co_return std::move(result).value();
}

boost::asio::awaitable<Result<std::string>> PostWithFormDataHeader(std::string url, FormMap fields,
                                                                   HeaderMap headers) {
  HttpExchange exchange = formPost(std::move(url), fields);
  // Extra headers follow the User-Agent; a repeated name adds a further value.
  auto userAgent = exchange.headers.begin() + 2;
  // formPost() puts Content-Type first and User-Agent second, so position 2 is Connection and the
  // extra headers land just before it. Changing the order there moves this place too.
  exchange.headers.insert(userAgent, headers.begin(), headers.end());
  co_return co_await performHttp(std::move(exchange));
}

}  // namespace kiv::engine
