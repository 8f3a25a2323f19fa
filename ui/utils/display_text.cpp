/*
 * Strips direction-changing characters from texts before they are drawn.
 */
#include "utils/display_text.h"

#include <algorithm>

namespace kiv::ui {
namespace {

// Testing single UTF-16 units is enough, since surrogates (0xD800 to 0xDFFF) lie outside both
// ranges.
bool isDirectionControl(QChar c) {
  const char16_t code = c.unicode();
  return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

QString displayText(const QString& text) {
  // A text with nothing to remove is returned sharing its data, without a deep copy.
  if (std::none_of(text.cbegin(), text.cend(), isDirectionControl)) return text;
  QString shown = text;
  shown.removeIf(isDirectionControl);
  return shown;
}

QVariant displayValue(const QVariant& value) {
  if (value.typeId() != QMetaType::QString) return value;
  return displayText(value.toString());
}

}  // namespace kiv::ui
