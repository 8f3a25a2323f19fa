#pragma once

// Helpers shared by the local_storage sources; not for other callers.

#include <QDebug>
#include <QList>
#include <QString>

#include <optional>

#include "model/model_json.h"

namespace kiv::ui {
class KeyValueStore;
class LocalStorage;
}  // namespace kiv::ui

namespace kiv::ui::local_storage_support {

// The stored JSON array under key; none when the key is absent or its text is
// not a JSON array (which is logged under the tag, without the text).
std::optional<Json> storedArray(const KeyValueStore& store, const QString& key, const char* tag);
// The stored JSON object under key; none likewise.
std::optional<Json> storedObject(const KeyValueStore& store, const QString& key, const char* tag);
void storeJson(KeyValueStore& store, const QString& key, const Json& value);

// The stored key of a per-user list for the signed-in user.
QString todayListKey(const LocalStorage& storage);
QString apiTodayListKey(const LocalStorage& storage);

// Reads every element that reads as a record; an unreadable one is skipped
// with a debug line, so one bad entry never empties a list.
template <typename Record>
QList<Record> readReadable(const Json& array, const char* tag) {
  QList<Record> records;
  int index = 0;
  for (const auto& element : array) {
    try {
      records.append(Record::fromJson(element));
    } catch (const ModelReadError& error) {
      qDebug().noquote() << QStringLiteral("%1 skipped unreadable entry index=%2: %3")
                                .arg(QLatin1String(tag))
                                .arg(index)
                                .arg(QString::fromUtf8(error.what()));
    }
    ++index;
  }
  return records;
}

// A value for a debug line: the text, or "null" when absent.
QString shown(const std::optional<QString>& value);
QString shown(const std::optional<int>& value);

// Writes one debug line.
void debugLine(const QString& line);

}  // namespace kiv::ui::local_storage_support
