#pragma once

#include <QStringView>

#include <optional>

namespace kiv::ui {

// Reads a decimal integer: an optional "-" followed by ASCII digits only, no
// blanks. Anything else, or a value outside 64 bits, gives none. Ports, bind
// times and stored counts are all kept as such texts.
std::optional<qint64> readDecimalInteger(QStringView text);
// A port text (or a stored range value) as a number from 0 to 65535; 0 for
// anything else.
int readPortOrZero(QStringView text);

}  // namespace kiv::ui
