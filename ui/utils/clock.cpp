/*
 * Reads the system clock through Qt and works out ages from Unix times held as text.
 */
#include "utils/clock.h"

#include <QDateTime>

#include <limits>

#include "model/decimal_text.h"

namespace kiv::ui {

qint64 SystemClock::unixSeconds() const { return QDateTime::currentSecsSinceEpoch(); }

qint64 SystemClock::unixMilliseconds() const { return QDateTime::currentMSecsSinceEpoch(); }

std::optional<qint64> secondsSince(QStringView unixSecondsText, qint64 now) {
  const auto then = readDecimalInteger(unixSecondsText);
  if (!then) return std::nullopt;
  qint64 age = 0;
  // A time after `now` gives a negative age: "130" at 100 is -30. The subtraction overflows
  // upwards only for a negative `then`, so its sign picks the limit.
  if (__builtin_sub_overflow(now, *then, &age)) {
    return *then < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
  }
  return age;
}

}  // namespace kiv::ui
