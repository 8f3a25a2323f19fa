#pragma once

#include <QString>

namespace kiv::ui {

// The sign-in fields take no CJK unified ideographs (U+4E00 to U+9FA5): an
// input method left on by mistake would otherwise put them into an e-mail or
// password. Everything else, kana and Hangul included, passes.
QString withoutCjkIdeographs(const QString& text);

}  // namespace kiv::ui
