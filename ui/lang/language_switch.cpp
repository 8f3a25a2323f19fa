/*
 * Forwards the choice to TranslationMgr's static update, keeping no state.
 */
#include "lang/language_switch.h"

#include "lang/translation_mgr.h"

namespace kiv::ui {

void TranslatorLanguageSwitch::switchTo(const TextLocale& locale) {
  TranslationMgr::updateLocale(locale);
}

}  // namespace kiv::ui
