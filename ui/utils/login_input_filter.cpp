/*
 * Drops single UTF-16 units from U+4E00 to U+9FA5; ideographs encoded as surrogate pairs pass.
 */
#include "utils/login_input_filter.h"

namespace kiv::ui {

QString withoutCjkIdeographs(const QString& text) {
  QString kept;
  kept.reserve(text.size());
  for (const QChar c : text) {
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5) continue;
    kept.append(c);
  }
  return kept;
}

}  // namespace kiv::ui
