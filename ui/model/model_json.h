#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace kiv::ui {

// JSON value of every record. It keeps keys in insertion order, so a writer's
// output follows its field order, and it keeps 12.0 apart from 12.
using Json = nlohmann::ordered_json;

// A record's reader met a missing required key or a value of another type.
class ModelReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Strict field readers and writers shared by the records. A JSON null reads
// as absent; a present value of another type throws ModelReadError.
namespace model_json {

const Json& requireObject(const Json& value, const char* record);

std::optional<QString> optionalText(const Json& object, const char* key);
QString requiredText(const Json& object, const char* key);
// Any value as its text form (a text as itself, anything else as its JSON
// text); absent gives "null".
QString anyAsText(const Json& object, const char* key);

std::optional<int> optionalInt(const Json& object, const char* key);
int requiredInt(const Json& object, const char* key);
std::optional<qint64> optionalInt64(const Json& object, const char* key);
qint64 requiredInt64(const Json& object, const char* key);
// A JSON number with a fraction or exponent; an integer is refused.
std::optional<double> optionalReal(const Json& object, const char* key);
// Any JSON number, held as real.
std::optional<double> optionalNumberAsReal(const Json& object, const char* key);
std::optional<bool> optionalBool(const Json& object, const char* key);
bool requiredBool(const Json& object, const char* key);
// The value of a key that must be an object or an array when present.
const Json* optionalObject(const Json& object, const char* key);
const Json* optionalArray(const Json& object, const char* key);

Json text(const QString& value);
Json textOrNull(const std::optional<QString>& value);
Json textOrEmpty(const std::optional<QString>& value);
template <typename T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

template <typename Record>
Json arrayOf(const QList<Record>& records) {
  Json array = Json::array();
  for (const auto& record : records) array.push_back(record.toJson());
  return array;
}

// Every element must read as a record; one that does not fails the whole list.
template <typename Record>
QList<Record> strictListOf(const Json& array) {
  QList<Record> records;
  records.reserve(static_cast<qsizetype>(array.size()));
  for (const auto& element : array) records.append(Record::fromJson(element));
  return records;
}

// Decodes a stored or received JSON text; none when it is not JSON.
std::optional<Json> parse(const QString& text);
// Compact JSON text, UTF-8 kept as is.
QString dump(const Json& value);

}  // namespace model_json
}  // namespace kiv::ui
