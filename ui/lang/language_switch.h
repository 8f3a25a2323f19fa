#pragma once

#include "lang/text_locale.h"

namespace kiv::ui {

// Switches the language every visible text is shown in. The program switches
// the application's translator (and with it every open widget); tests record
// the choice.
class LanguageSwitch {
 public:
  virtual ~LanguageSwitch() = default;
  virtual void switchTo(const TextLocale& locale) = 0;
};

class TranslatorLanguageSwitch final : public LanguageSwitch {
 public:
  void switchTo(const TextLocale& locale) override;
};

}  // namespace kiv::ui
