/*
 * Turns loosely shaped JSON from location and line calls into tables and lists. Both table
 * builders first decode a text input, then walk the keys and hand each value to distinctTexts,
 * which filters what a per-element reader (ispText or postalText) gives. Text that can't be
 * decoded yields no table or an empty one rather than an exception, while a bad element in a line
 * list does throw. The functions keep no state between calls.
 */
#include "http/location_tables.h"

#include <QHash>
#include <QSet>

namespace kiv::ui::location_tables {
namespace {

// The value must already be known to be a text: get_ref throws on any other type.
QString textOf(const Json& value) {
  return QString::fromStdString(value.get_ref<const std::string&>());
}

// A value as text: a text as itself, null as the empty text, anything else as
// its JSON text.
QString textForm(const Json& value) {
  if (value.is_string()) return textOf(value);
  if (value.is_null()) return {};
  return model_json::dump(value);
}

// A null counts as absent, so postalText moves on from {"postal": null, "zip": "10001"} to
// "10001"; an empty text counts as present and ends the search.
const Json* present(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// A bare number gives nothing here, unlike in postalText.
QString ispText(const Json& element) {
  if (element.is_object()) {
    const auto it = element.find("isp");
    return it == element.end() ? QString() : textForm(*it);
  }
  if (element.is_string()) return textOf(element);
  return {};
}

QString postalText(const Json& element) {
  if (element.is_object()) {
    const Json* value = present(element, "postal");
    if (value == nullptr) value = present(element, "zip");
    if (value == nullptr) value = present(element, "name");
    return value == nullptr ? QString() : textForm(*value);
  }
  if (element.is_string()) return textOf(element);
  if (element.is_number()) return model_json::dump(element);
  return {};
}

// The distinct non-empty texts that `textFor` gives for the list's elements.
template <typename TextFor>
QStringList distinctTexts(const Json& value, TextFor textFor) {
  QStringList texts;
  if (!value.is_array()) return texts;
  // The set answers the repeat check while the list keeps first-seen order, which a QSet would
  // lose: B, A, "", B gives B, A.
  QSet<QString> seen;
  for (const Json& element : value) {
    const QString text = textFor(element);
    if (text.isEmpty() || seen.contains(text)) continue;
    seen.insert(text);
    texts.append(text);
  }
  return texts;
}

QList<PostalModel> postalList(const Json& value) {
  QList<PostalModel> list;
  for (const QString& text : distinctTexts(value, postalText)) list.append(PostalModel{text});
  return list;
}

}  // namespace

std::optional<KeyedLists<IspModel>> ispTable(const Json& data) {
  Json map = data;
  if (data.is_null()) map = Json::object();
  if (data.is_string()) {
    // With exceptions off, a text that is not JSON becomes a discarded value, which the check
    // below turns into nullopt.
    map = Json::parse(data.get_ref<const std::string&>(), nullptr, false);
  }
  if (map.is_discarded() || !map.is_object()) return std::nullopt;

  KeyedLists<IspModel> table;
  for (const auto& field : map.items()) {
    QList<IspModel> entries;
    // A value that is not a list still gets a row for its key, with no entries.
    for (const QString& text : distinctTexts(field.value(), ispText)) {
      entries.append(IspModel{.code = text, .name = text});
    }
    table.append({QString::fromStdString(field.key()), entries});
  }
  return table;
}

KeyedLists<PostalModel> postalTable(const Json& data) {
  Json value = data;
  if (data.is_string()) {
    value = Json::parse(data.get_ref<const std::string&>(), nullptr, false);
    if (value.is_discarded()) return {};
  }
  KeyedLists<PostalModel> table;
  if (value.is_object()) {
    for (const auto& field : value.items()) {
      table.append({QString::fromStdString(field.key()), postalList(field.value())});
    }
  } else if (value.is_array()) {
    table.append({QStringLiteral("__all__"), postalList(value)});
  }
  return table;
}

QList<LineModel> lineList(const Json& data) {
  if (!data.is_array()) return {};
  return model_json::strictListOf<LineModel>(data);
}

// With 4 requested and the addresses a, b, a, the size 3 gives the warning, followed by "duplicate
// IPs=1" and "dup ip=a, count=2". Lines without an address count towards the size but not as
// duplicates.
QStringList batchAuditLines(const QList<LineModel>& lines, int requested) {
  QStringList out;
  if (lines.size() < requested) {
    out.append(QStringLiteral("[BatchgetLineListRequest] WARNING: returned ") +
               QString::number(lines.size()) + QStringLiteral(" < requested ") +
               QString::number(requested));
  }
  // QHash has no defined iteration order, so `order` remembers the first sighting of each address
  // and keeps the output stable.
  QStringList order;
  QHash<QString, int> counts;
  for (const LineModel& line : lines) {
    if (line.ip.isEmpty()) continue;
    if (!counts.contains(line.ip)) order.append(line.ip);
    ++counts[line.ip];
  }
  QStringList duplicates;
  for (const QString& ip : order) {
    if (counts.value(ip) > 1) duplicates.append(ip);
  }
  if (!duplicates.isEmpty()) {
    out.append(QStringLiteral("[BatchgetLineListRequest] duplicate IPs=") +
               QString::number(duplicates.size()));
    for (const QString& ip : duplicates) {
      out.append(QStringLiteral("[BatchgetLineListRequest] dup ip=") + ip +
                 QStringLiteral(", count=") + QString::number(counts.value(ip)));
    }
  }
  return out;
}

}  // namespace kiv::ui::location_tables
