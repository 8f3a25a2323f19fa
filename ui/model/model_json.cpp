/*
 * Supplies the strict field access on which the records' fromJson and toJson are built. A lookup
 * goes through present, which treats null like a missing key; a type check then turns the value
 * into a C++ one or throws ModelReadError naming the key. Pointers and references that come back
 * point into the JSON passed in, so that document must outlive them. The writers go the other way,
 * and parse and dump handle whole documents.
 */
#include "model/model_json.h"

#include <limits>
#include <string>

#include "model/decimal_text.h"

namespace kiv::ui::model_json {
namespace {

// It must stay noreturn in fact as well as in name: integerOf ends with a call to it and has no
// value to return there.
[[noreturn]] void fail(const char* key, const char* expected) {
  throw ModelReadError(std::string("\"") + key + "\" is not " + expected);
}

// The value under key, or nullptr when the key is missing or null.
const Json* present(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// A null is reported as missing too, not as a value of the wrong type.
const Json& required(const Json& object, const char* key) {
  const Json* value = present(object, key);
  if (!value) throw ModelReadError(std::string("missing \"") + key + "\"");
  return *value;
}

qint64 integerOf(const Json& value, const char* key) {
  // Unsigned values are tested first because is_number_integer is true for them as well, and one
  // above the qint64 maximum would turn negative in the plain conversion. A real such as 12.0
  // matches neither test and is refused.
  if (value.is_number_unsigned()) {
    const auto unsignedValue = value.get<std::uint64_t>();
    if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
      fail(key, "an integer in range");
    }
    return static_cast<qint64>(unsignedValue);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  fail(key, "an integer");
}

int intOf(const Json& value, const char* key) {
  const qint64 wide = integerOf(value, key);
  // Checked before the cast, so 2147483648 throws instead of wrapping to a negative int.
  if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
    fail(key, "an integer in range");
  }
  return static_cast<int>(wide);
}

QString textOf(const Json& value, const char* key) {
  if (!value.is_string()) fail(key, "a text");
  return QString::fromStdString(value.get_ref<const std::string&>());
}

}  // namespace

const Json& requireObject(const Json& value, const char* record) {
  if (!value.is_object()) throw ModelReadError(std::string(record) + " is not a JSON object");
  return value;
}

std::optional<QString> optionalText(const Json& object, const char* key) {
  const Json* value = present(object, key);
  if (!value) return std::nullopt;
  return textOf(*value, key);
}

QString requiredText(const Json& object, const char* key) {
  return textOf(required(object, key), key);
}

QString anyAsText(const Json& object, const char* key) {
  const Json* value = present(object, key);
  if (!value) return QStringLiteral("null");
  // A text is taken without its quotes, which dump would add, so the JSON values "5" and 5 both
  // give the text 5.
  if (value->is_string()) return textOf(*value, key);
  return dump(*value);
}

std::optional<int> optionalInt(const Json& object, const char* key) {
  const Json* value = present(object, key);
  if (!value) return std::nullopt;
  return intOf(*value, key);
}

int requiredInt(const Json& object, const char* key) { return intOf(required(object, key), key); }

std::optional<qint64> optionalInt64(const Json& object, const char* key) {
  const Json* value = present(object, key);
  if (!value) return std::nullopt;
  return integerOf(*value, key);
}

qint64 requiredInt64(const Json& object, const char* key) {
  return integerOf(required(object, key), key);
}

std::optional<double> optionalReal(const Json& object, const char* key) {
  const Json* value = present(object, key);
  if (!value) return std::nullopt;
  // The parser holds 5 as an integer and 5.0 as a real, so the first throws here and the second
  // passes.
  if (!value->is_number_float()) fail(key, "a real number");
  return value->get<double>();
}

std::optional<double> optionalNumberAsReal(const Json& object, const char* key) {
  const Json* value = present(object, key);
  if (!value) return std::nullopt;
  if (!value->is_number()) fail(key, "a number");
  return value->get<double>();
}

std::optional<bool> optionalBool(const Json& object, const char* key) {
  const Json* value = present(object, key);
  if (!value) return std::nullopt;
  if (!value->is_boolean()) fail(key, "a bool");
  return value->get<bool>();
}

bool requiredBool(const Json& object, const char* key) {
  const Json& value = required(object, key);
  if (!value.is_boolean()) fail(key, "a bool");
  return value.get<bool>();
}

const Json* optionalObject(const Json& object, const char* key) {
  const Json* value = present(object, key);
  // Absence is no error: nullptr goes back to the caller, which must test it before use.
  if (value && !value->is_object()) fail(key, "an object");
  return value;
}

const Json* optionalArray(const Json& object, const char* key) {
  const Json* value = present(object, key);
  if (value && !value->is_array()) fail(key, "a list");
  return value;
}

Json text(const QString& value) { return Json(value.toStdString()); }

Json textOrNull(const std::optional<QString>& value) {
  return value ? text(*value) : Json(nullptr);
}

Json textOrEmpty(const std::optional<QString>& value) { return text(value.value_or(QString())); }

std::optional<Json> parse(const QString& text) {
  try {
    // A parse error, including the one for an empty text, ends as none. The text null is valid
    // JSON and gives a present Json that holds null.
    return Json::parse(text.toStdString());
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

QString dump(const Json& value) {
  // The -1 keeps the output on one line and false leaves non-ASCII characters unescaped. With
  // replace, invalid UTF-8 becomes U+FFFD, where the default handler would throw.
  return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace kiv::ui::model_json
