#pragma once

#include "lang/text_locale.h"

namespace kiv::ui {

class LocalStorage;

// The language the user interface starts in: the stored language choice
// ("LanguageModel"), or English without a country when none is stored or the
// stored one cannot be read.
TextLocale readStartLocale(const LocalStorage& storage);

}  // namespace kiv::ui
