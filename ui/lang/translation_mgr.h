#pragma once

#include <QTranslator>

#include "lang/text_locale.h"
#include "lang/text_lookup.h"

namespace kiv::ui {

// The application's translator over the four text tables. Qt reaches it
// through QCoreApplication::translate, which trKey calls with the context
// "kiv"; texts of other contexts (Qt's own) are left to Qt.
//
// A key missing from the current table is answered from "en"; a key that
// "en" lacks too is not answered, so Qt shows the key as written.
//
// Lookups and switches happen on the UI thread, like every other text use.
class TranslationMgr final : public QTranslator {
  Q_OBJECT

 public:
  static constexpr char kContext[] = "kiv";

  // The four tables: "en", "zh_tw", "vi" and "id".
  static const QList<TextTable>& keys();

  // Installs the application's one translator with the start locale. A
  // later call keeps that translator and only switches its locale.
  static TranslationMgr& install(const TextLocale& locale);

  // Switches the language at run time (installing the translator first when
  // needed). Qt then sends QEvent::LanguageChange to every widget, which
  // looks its texts up again.
  static void updateLocale(const TextLocale& locale);

  // The locale the texts are shown in; English before anything is installed.
  static TextLocale currentLocale();

  QString translate(const char* context, const char* sourceText,
                    const char* disambiguation = nullptr, int n = -1) const override;
  // Never empty: Qt only announces a language change for non-empty translators.
  bool isEmpty() const override { return false; }

 private:
  explicit TranslationMgr(QObject* parent);

  TextLookup lookup_;
};

}  // namespace kiv::ui
