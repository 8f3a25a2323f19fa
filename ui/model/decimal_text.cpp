/*
 * Turns decimal text into a 64-bit integer or a port number; bad input gives none or 0 instead of
 * an exception.
 */
#include "model/decimal_text.h"

#include <limits>

namespace kiv::ui {

std::optional<qint64> readDecimalInteger(QStringView text) {
  const bool negative = text.startsWith(u'-');
  const QStringView digits = negative ? text.mid(1) : text;
  if (digits.isEmpty()) return std::nullopt;
  // Accumulate towards the negative side, which holds one value more.
  qint64 value = 0;
  constexpr qint64 lowest = std::numeric_limits<qint64>::min();
  for (const QChar c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    const int digit = c.unicode() - u'0';
    // The bound is tested before the step because signed overflow is undefined. At
    // -922337203685477580 a next digit 8 lands exactly on the lowest value, while 9 is refused.
    if (value < (lowest + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (negative) return value;
  // 9223372036854775808 without a sign has no positive counterpart in 64 bits.
  if (value == lowest) return std::nullopt;
  return -value;
}

int readPortOrZero(QStringView text) {
  const auto number = readDecimalInteger(text);
  return number && *number >= 0 && *number <= 65535 ? static_cast<int>(*number) : 0;
}

}  // namespace kiv::ui
