#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "form_fields.h"

namespace kiv::standin {

// One HTTP request as a route sees it, with its query and form already decoded.
struct HttpRequest {
  std::string method;  // as sent, e.g. "POST"
  std::string target;  // the request target as sent
  std::string path;    // the target without its query
  FormFields query;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  FormFields form;  // from a URL-encoded or multipart body
  std::string remote;

  // The first value of a header, by case-insensitive name; empty when absent.
  std::string header(std::string_view name) const;
  bool hasHeader(std::string_view name) const;
};

struct HttpReply {
  unsigned status = 200;
  std::string contentType = "application/json; charset=utf-8";
  std::string body;

  static HttpReply json(const nlohmann::ordered_json& value, unsigned status = 200);
  static HttpReply text(std::string body, unsigned status = 200);
};

}  // namespace kiv::standin
