/*
 * Looks up request headers without regard to case and builds JSON and plain-text replies with
 * their content types set.
 */
#include "http_types.h"

#include <boost/algorithm/string/predicate.hpp>

namespace kiv::standin {

std::string HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (boost::algorithm::iequals(key, name)) return value;
  }
  return {};
}

bool HttpRequest::hasHeader(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (boost::algorithm::iequals(key, name)) return true;
  }
  return false;
}

HttpReply HttpReply::json(const nlohmann::ordered_json& value, unsigned status) {
  // The replace handler turns invalid UTF-8 into U+FFFD where the default one would throw; indent
  // -1 keeps the body on one line.
  return {status, "application/json; charset=utf-8",
          value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

HttpReply HttpReply::text(std::string body, unsigned status) {
  return {status, "text/plain; charset=utf-8", std::move(body)};
}

}  // namespace kiv::standin
