#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "lang/text_locale.h"

namespace kiv::ui {

// One language's texts, keyed by their English wording.
struct TextTable {
  QString name;  // "en", "zh_tw", ...
  QHash<QString, QString> texts;
};

// Finds the text of a key for a locale: in the locale's table, then in the
// "en" table, else nothing (the caller then shows the key as written).
class TextLookup {
 public:
  explicit TextLookup(QList<TextTable> tables);

  const QList<TextTable>& tables() const { return tables_; }

  // The locale's table is "<language>_<country>" when the locale has a
  // country and such a table exists, else the first table whose name begins
  // with the language code; a locale that matches none reads "en" alone.
  void setLocale(const TextLocale& locale);
  const TextLocale& locale() const { return locale_; }
  // The name of the table the locale reads, or "" when it matched none.
  QString tableName() const;

  // A null QString when neither table has the key. The found text may be
  // empty (a suffix that a language does not need), which is not the same.
  QString find(const QString& key) const;

 private:
  const TextTable* tableAt(qsizetype index) const;

  QList<TextTable> tables_;
  TextLocale locale_;
  qsizetype current_ = -1;
  qsizetype fallback_ = -1;
};

}  // namespace kiv::ui
