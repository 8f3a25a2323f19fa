/*
 * Resolves a locale to a table index once, in setLocale, so that find only probes the current
 * table and then the fallback. An index of -1 means no table, and tableAt turns it into null. The
 * indexes stay valid because tables_ is not changed after construction.
 */
#include "lang/text_lookup.h"

#include <utility>

namespace kiv::ui {
namespace {

constexpr QStringView kFallbackTableName = u"en";

qsizetype indexOfTable(const QList<TextTable>& tables, QStringView name) {
  for (qsizetype i = 0; i < tables.size(); ++i) {
    if (tables[i].name == name) return i;
  }
  return -1;
}

qsizetype tableIndexForLocale(const QList<TextTable>& tables, const TextLocale& locale) {
  if (!locale.countryCode.isEmpty()) {
    const auto exact =
        indexOfTable(tables, QString(locale.languageCode + u'_' + locale.countryCode));
    if (exact >= 0) return exact;
  }
  // List order decides here: with "en", "zh_tw", "vi", "id", the language "zh" gets "zh_tw", even
  // with country "cn".
  for (qsizetype i = 0; i < tables.size(); ++i) {
    if (tables[i].name.startsWith(locale.languageCode)) return i;
  }
  return -1;
}

}  // namespace

// tables_ is declared before fallback_, so it is already filled when indexOfTable reads it.
TextLookup::TextLookup(QList<TextTable> tables)
    : tables_(std::move(tables)), fallback_(indexOfTable(tables_, kFallbackTableName)) {
  setLocale(englishLocale());
}

void TextLookup::setLocale(const TextLocale& locale) {
  locale_ = locale;
  current_ = tableIndexForLocale(tables_, locale);
}

QString TextLookup::tableName() const {
  const auto* table = tableAt(current_);
  return table ? table->name : QString();
}

QString TextLookup::find(const QString& key) const {
  for (const auto* table : {tableAt(current_), tableAt(fallback_)}) {
    if (!table) continue;
    const auto found = table->texts.constFind(key);
    if (found != table->texts.cend()) return *found;
  }
  return {};
}

const TextTable* TextLookup::tableAt(qsizetype index) const {
  return index >= 0 ? &tables_[index] : nullptr;
}

}  // namespace kiv::ui
