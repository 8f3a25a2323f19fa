#include "utils/unix_clock.h"

#include <QDateTime>

#include <limits>
#include <utility>

#include "utils/decimal_text.h"

namespace kiv::ui {
namespace {

std::function<qint64()>& clockOverride() {
  static std::function<qint64()> clock;
  return clock;
}

}  // namespace

qint64 currentUnixSeconds() {
  if (const auto& clock = clockOverride()) return clock();
  return QDateTime::currentSecsSinceEpoch();
}

std::optional<qint64> secondsSince(QStringView unixSecondsText) {
  const auto then = readDecimalInteger(unixSecondsText);
  if (!then) return std::nullopt;
  qint64 age = 0;
  if (__builtin_sub_overflow(currentUnixSeconds(), *then, &age)) {
    return *then < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
  }
  return age;
}

void setUnixClockForTesting(std::function<qint64()> clock) { clockOverride() = std::move(clock); }

}  // namespace kiv::ui
