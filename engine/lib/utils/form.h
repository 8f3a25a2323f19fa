#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::engine {

// Named fields of a form or a URL query; a name may repeat, the first value wins.
class FormFields {
 public:
  void add(std::string name, std::string value);
  // The first value of the field, or nothing when it is absent.
  std::optional<std::string> find(std::string_view name) const;
  // The first value, or `fallback` when the field is absent (an empty value stays empty).
  std::string value(std::string_view name, std::string_view fallback = {}) const;
  bool empty() const { return fields_.empty(); }
  std::size_t size() const { return fields_.size(); }
  const std::vector<std::pair<std::string, std::string>>& all() const { return fields_; }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

// Reads "a=1&b=x+y&c=%2B" leniently: a pair with a bad escape or a ";" is
// skipped and the others are kept; "+" stands for a blank.
FormFields parseUrlEncoded(std::string_view text);

// Reads the fields of a multipart/form-data body (file parts are skipped).
// Returns nothing when the body does not follow the multipart layout.
std::optional<FormFields> parseMultipart(std::string_view body, std::string_view boundary);

// The boundary parameter of a "multipart/form-data; boundary=..." content
// type, or nothing when the content type is another one.
std::optional<std::string> multipartBoundary(std::string_view contentType);

// The media type of a Content-Type value, lower-cased, without parameters.
std::string mediaType(std::string_view contentType);

// The form fields of a request body, by its content type: URL-encoded or
// multipart; any other content type has no fields.
FormFields parseFormBody(std::string_view contentType, std::string_view body);

}  // namespace kiv::engine
