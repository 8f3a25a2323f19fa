#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "model/isp_model.h"
#include "model/line_model.h"
#include "model/model_json.h"
#include "model/postal_model.h"
#include "utils/local_storage.h"

// How the repository turns the provider's location answers into tables.
namespace kiv::ui::location_tables {

// ISP entries per location key, in the answer's order. The data is a map or
// the JSON text of one (null: an empty table); none for any other shape.
// Each element gives a text (a map its "isp", a text itself); empty texts and
// repeats within one key are skipped; an entry's code and name are that text.
std::optional<KeyedLists<IspModel>> ispTable(const Json& data);

// Postal codes per location key: a map gives one list per key, a list one
// list under "__all__", a text is decoded first; anything else an empty table.
// A map element gives its "postal", else "zip", else "name"; a number its
// decimal text. Empty texts and repeats within one list are skipped.
KeyedLists<PostalModel> postalTable(const Json& data);
// A table as stored under "postal_json" or "isp_json": key to the list of
// its records' JSON objects, in the table's order.
template <typename Record>
Json keyedTableJson(const KeyedLists<Record>& table) {
  Json json = Json::object();
  for (const auto& [key, list] : table) json[key.toStdString()] = model_json::arrayOf(list);
  return json;
}
inline Json postalTableJson(const KeyedLists<PostalModel>& table) { return keyedTableJson(table); }

// Lines read from a line-list answer's data; data that is not a list gives
// none. Throws ModelReadError for an element that is not a line.
QList<LineModel> lineList(const Json& data);

// The audit lines of a batch line list: fewer lines than asked for, and the
// IP addresses that occur more than once.
QStringList batchAuditLines(const QList<LineModel>& lines, int requested);

}  // namespace kiv::ui::location_tables
