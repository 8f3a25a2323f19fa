#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "lib/control_server.h"

// The reply envelope of the control API: {"code":..,"data":..,"msg":..} with
// the keys sorted, HTML-safe escaping and no trailing newline, status 200,
// content type "text/html; charset=utf-8".
namespace kiv::engine {

// A JSON value already serialised for an envelope's data member.
struct JsonData {
  std::string text;

  JsonData() : text("{}") {}                      // no data: an empty object
  JsonData(const nlohmann::json& value);          // NOLINT(google-explicit-constructor)
  JsonData(const nlohmann::ordered_json& value);  // NOLINT(google-explicit-constructor)
  JsonData(const std::string& value);             // NOLINT(google-explicit-constructor)
  JsonData(const char* value);                    // NOLINT(google-explicit-constructor)
  JsonData(std::nullptr_t);                       // NOLINT(google-explicit-constructor)
  static JsonData raw(std::string json) {
    JsonData data;
    data.text = std::move(json);
    return data;
  }
};

inline constexpr char kEnvelopeContentType[] = "text/html; charset=utf-8";
inline constexpr char kPlainTextContentType[] = "text/plain; charset=utf-8";

// The envelope's JSON text.
std::string envelopeJson(int code, const std::string& msg, const JsonData& data = {});

ControlResponse JsonReturn(int code, const std::string& msg, const JsonData& data = {});
// The same envelope enciphered with the shared cipher key.
ControlResponse JsonTkReturn(int code, const std::string& msg, const JsonData& data = {});
// A plain text body.
ControlResponse TextReturn(std::string body);

}  // namespace kiv::engine
