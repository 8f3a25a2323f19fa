#pragma once

#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace kiv::ui {

// The current Unix time in whole seconds, as the age filters of the today
// lists and the expiry test of static IPs see it.
qint64 currentUnixSeconds();

// Seconds from a Unix time given as decimal text (a bind time) until now;
// none when the text is not a decimal integer. Saturates instead of
// overflowing for absurd times.
std::optional<qint64> secondsSince(QStringView unixSecondsText);

// Replaces the clock (tests pin it to check the age limits exactly); an empty
// function restores the system clock.
void setUnixClockForTesting(std::function<qint64()> clock);

}  // namespace kiv::ui
