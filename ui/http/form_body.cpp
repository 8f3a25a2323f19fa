/*
 * Turns a JSON object into a percent-encoded form body, field by field; a value of another kind
 * gives an empty body.
 */
#include "http/form_body.h"

namespace kiv::ui {
namespace {

QByteArray valueText(const Json& value) {
  if (value.is_string()) return QByteArray::fromStdString(value.get_ref<const std::string&>());
  if (value.is_null()) return {};
  return model_json::dump(value).toUtf8();
}

}  // namespace

QByteArray encodeForm(const Json& parameters) {
  QByteArray body;
  if (!parameters.is_object()) return body;
  // For example, {"a": "x+y", "b": null} becomes a=x%2By&b= here.
  for (const auto& field : parameters.items()) {
    if (!body.isEmpty()) body += '&';
    body += QByteArray::fromStdString(field.key()).toPercentEncoding();
    body += '=';
    body += valueText(field.value()).toPercentEncoding();
  }
  return body;
}

}  // namespace kiv::ui
