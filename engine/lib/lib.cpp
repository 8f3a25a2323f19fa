/*
 * Builds control API replies: a value becomes JSON text in JsonData, envelopeJson joins it with
 * code and message, and the return helpers wrap the result, enciphered or not.
 */
#include "lib/lib.h"

#include "lib/tavrosk/tavrosk.h"
#include "lib/utils/go_text.h"
#include "settings/runtime_settings.h"

namespace kiv::engine {

JsonData::JsonData(const nlohmann::json& value) : text(htmlSafeJson(value)) {}
JsonData::JsonData(const nlohmann::ordered_json& value) : text(htmlSafeJson(value)) {}
JsonData::JsonData(const std::string& value) : text(htmlSafeJsonString(value)) {}
JsonData::JsonData(const char* value) : text(htmlSafeJsonString(value)) {}
// Without this overload a literal nullptr would pick the const char* one and pass a null pointer
// on.
JsonData::JsonData(std::nullptr_t) : text("null") {}

std::string envelopeJson(int code, const std::string& msg, const JsonData& data) {
  // data.text goes in verbatim, so it must already be valid JSON; code 0, "ok" and default data
  // give {"code":0,"data":{},"msg":"ok"}.
  return "{\"code\":" + std::to_string(code) + ",\"data\":" + data.text +
         ",\"msg\":" + htmlSafeJsonString(msg) + "}";
}

ControlResponse JsonReturn(int code, const std::string& msg, const JsonData& data) {
  return {200, kEnvelopeContentType, envelopeJson(code, msg, data)};
}

ControlResponse JsonTkReturn(int code, const std::string& msg, const JsonData& data) {
  return {200, kEnvelopeContentType,
          tavrosk::TkEncode(envelopeJson(code, msg, data), settings::cipherKey())};
}

ControlResponse TextReturn(std::string body) {
  return {200, kPlainTextContentType, std::move(body)};
}

}  // namespace kiv::engine
