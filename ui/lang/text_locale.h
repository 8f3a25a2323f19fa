#pragma once

#include <QString>

namespace kiv::ui {

// The language the texts are shown in, as the stored language choice gives it:
// a language code such as "zh" and a country code such as "tw" (often empty).
struct TextLocale {
  QString languageCode;
  QString countryCode;

  friend bool operator==(const TextLocale&, const TextLocale&) = default;
};

// English without a country: the start locale when no language is stored, and
// the locale whose table answers every key the current table lacks.
inline TextLocale englishLocale() { return {QStringLiteral("en"), QString()}; }

}  // namespace kiv::ui
