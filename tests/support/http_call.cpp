/*
 * Sends one blocking HTTP request per call over a fresh socket and turns the outcome, failure
 * included, into an HttpAnswer. The form helpers only build a body and its content type, then pass
 * them to httpRequest, which does the network work. No state is shared between calls.
 */
#include "support/http_call.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

namespace kiv::test {
namespace asio = boost::asio;
namespace http = boost::beast::http;

HttpAnswer httpRequest(const std::string& method, std::uint16_t port, const std::string& target,
                       const std::string& body, const std::string& contentType, const std::string& host,
                       const std::map<std::string, std::string>& headers) {
  HttpAnswer answer;
  try {
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    // make_address parses numeric addresses only; a host name such as "localhost" throws and ends
    // up in answer.error.
    socket.connect({asio::ip::make_address(host), port});
    http::request<http::string_body> request;
    request.method_string(method);
    request.target(target);
    request.version(11);
    request.set(http::field::host, host + ":" + std::to_string(port));
    request.set(http::field::connection, "close");
    if (!contentType.empty()) request.set(http::field::content_type, contentType);
    // Set after the defaults, so an entry named Host or Content-Type replaces the value above.
    for (const auto& [name, value] : headers) request.set(name, value);
    request.body() = body;
    // Adds Content-Length; an empty POST needs it too, as "Content-Length: 0".
    if (!body.empty() || method == "POST") request.prepare_payload();
    http::write(socket, request);
    boost::beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // Raises Beast's default limit, past which the read would fail, to 256 MiB.
    parser.body_limit(256 * 1024 * 1024);
    http::read(socket, buffer, parser);
    auto response = parser.release();
    answer.status = response.result_int();
    if (auto it = response.find(http::field::content_type); it != response.end()) {
      answer.contentType = std::string(it->value());
    }
    answer.body = response.body();
  } catch (const std::exception& e) {
    // The status is assigned only after a complete read, so it stays 0 for a broken or malformed
    // response too.
    answer.error = e.what();
  }
  return answer;
}

std::string urlEncode(const std::string& text) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so bytes from 0x80 up give valid indexes: 0xC3 becomes digits[12] and digits[3],
  // "%C3".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

HttpAnswer postForm(std::uint16_t port, const std::string& path,
                    const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += urlEncode(name) + "=" + urlEncode(value);
  }
  return httpRequest("POST", port, path, body, "application/x-www-form-urlencoded");
}

HttpAnswer postMultipart(std::uint16_t port, const std::string& path,
                         const std::vector<std::pair<std::string, std::string>>& fields) {
  const std::string boundary = "test-boundary-7d1a";
  std::string body;
  for (const auto& [name, value] : fields) {
    // The CRLF after the value belongs to the next delimiter, not to the value.
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
  }
  // The trailing "--" ends the form; without fields, this line is the whole body.
  body += "--" + boundary + "--\r\n";
  return httpRequest("POST", port, path, body, "multipart/form-data; boundary=" + boundary);
}

HttpAnswer httpGet(std::uint16_t port, const std::string& target) { return httpRequest("GET", port, target); }

}  // namespace kiv::test
