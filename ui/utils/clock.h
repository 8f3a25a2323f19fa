#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace kiv::ui {

// The current Unix time in whole seconds, as bind times, the age filters of
// the today lists and the expiry of static IPs see it. The program reads the
// system clock; tests pin it to check age limits exactly.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual qint64 unixSeconds() const = 0;
  // The same time in whole milliseconds, for the days left of a static IP;
  // a clock that knows only seconds gives the start of its second.
  virtual qint64 unixMilliseconds() const { return unixSeconds() * 1000; }
};

class SystemClock final : public Clock {
 public:
  qint64 unixSeconds() const override;
  qint64 unixMilliseconds() const override;
};

// Seconds from a Unix time given as decimal text (a bind time) until `now`;
// none when the text is not a decimal integer. Saturates instead of
// overflowing for absurd times.
std::optional<qint64> secondsSince(QStringView unixSecondsText, qint64 now);

}  // namespace kiv::ui
