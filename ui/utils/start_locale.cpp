/*
 * Passes on the stored language and country codes unchanged, or falls back to English when storage
 * yields none.
 */
#include "utils/start_locale.h"

#include "utils/local_storage.h"

namespace kiv::ui {

TextLocale readStartLocale(const LocalStorage& storage) {
  const std::optional<SettingLanguageModel> stored = storage.getLanguageModel();
  if (!stored) return englishLocale();
  return {stored->languageCode, stored->countryCode};
}

}  // namespace kiv::ui
