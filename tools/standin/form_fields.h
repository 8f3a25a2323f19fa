#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Fields of a form body, as the provider's clients send them: URL-encoded or
// multipart/form-data.
namespace kiv::standin {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// The first value of a field, or nothing.
std::optional<std::string> findField(const FormFields& fields, std::string_view name);

// "a=1&b=x+y%21": "+" stands for a blank, %XX for a byte.
FormFields parseUrlEncoded(std::string_view text);
// The parts' names and contents; parts without a name are skipped.
FormFields parseMultipart(std::string_view body, std::string_view boundary);
// Picks the parser by the Content-Type header; other content types have no fields.
FormFields parseForm(std::string_view contentType, std::string_view body);

}  // namespace kiv::standin
