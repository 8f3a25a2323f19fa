#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kiv::test {

struct HttpAnswer {
  int status = 0;  // 0 when the connection failed
  std::string contentType;
  std::string body;
  std::string error;
};

// One blocking HTTP/1.1 request to 127.0.0.1 (or `host`), for talking to the
// engine's control API in tests.
HttpAnswer httpRequest(const std::string& method, std::uint16_t port, const std::string& target,
                       const std::string& body = {}, const std::string& contentType = {},
                       const std::string& host = "127.0.0.1",
                       const std::map<std::string, std::string>& headers = {});

// POST with an URL-encoded form (values are percent-encoded).
HttpAnswer postForm(std::uint16_t port, const std::string& path,
                    const std::vector<std::pair<std::string, std::string>>& fields);
// POST with a multipart form.
HttpAnswer postMultipart(std::uint16_t port, const std::string& path,
                         const std::vector<std::pair<std::string, std::string>>& fields);
HttpAnswer httpGet(std::uint16_t port, const std::string& target);

std::string urlEncode(const std::string& text);

}  // namespace kiv::test
