#pragma once

// Helpers shared by the request_repository sources; not for other callers.

#include <QList>
#include <QString>

#include "http/request.h"
#include "model/model_json.h"

namespace kiv::ui::repository_support {

// The failure callback of calls whose failures the caller does not hear of:
// it does nothing, yet the request layer still shows its error overlay.
FailCallback ignoredFail();

// A completion that writes a debug line when the answer could not be used.
PostCompletion reportUnreadable(const QString& path);

// Throws AnswerFormatError: the data does not have the shape the call expects.
[[noreturn]] void unexpectedShape(const QString& path, const char* expected);

// The integer under key of a data map.
int integerField(const Json& data, const char* key, const QString& path);
// The text under key of a data map.
QString textField(const Json& data, const char* key, const QString& path);

// Every element read as a record (ModelReadError for one that is not).
template <typename Record>
QList<Record> recordsOf(const Json& array) {
  return model_json::strictListOf<Record>(array);
}

// A list answer's records: data that is not a list gives the empty list.
template <typename Record>
QList<Record> recordsOrEmpty(const Json& data) {
  return data.is_array() ? recordsOf<Record>(data) : QList<Record>();
}

// Writes the debug line of a list entry that was left out.
void logLeftOut(const QString& path, qsizetype index, const std::exception& error);

// A list call's data: null is the empty list (no entry today); a list gives
// its entries, each that does not read as a record left out with a debug
// line; anything else is no list answer and throws AnswerFormatError.
template <typename Record>
ListAnswer<Record> readList(const Json& data, const QString& path) {
  ListAnswer<Record> read;
  if (data.is_null()) return read;
  if (!data.is_array()) unexpectedShape(path, "a list");
  read.records.reserve(static_cast<qsizetype>(data.size()));
  qsizetype index = 0;
  for (const Json& element : data) {
    try {
      read.records.append(Record::fromJson(element));
    } catch (const ModelReadError& error) {
      ++read.leftOut;
      logLeftOut(path, index, error);
    }
    ++index;
  }
  return read;
}

// null, an empty text and an empty map all mean "no data" to the record calls.
bool isEmptyData(const Json& data);

}  // namespace kiv::ui::repository_support
