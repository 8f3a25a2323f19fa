/*
 * Gives the stored language as a locale, or English when none has been stored.
 */
#include "common/start_locale.h"

#include "common/config.h"

namespace kiv::ui {

TextLocale readStartLocale() {
  const std::optional<SettingLanguageModel> stored = getLanguageModel();
  if (!stored) return englishLocale();
  return {stored->languageCode, stored->countryCode};
}

}  // namespace kiv::ui
