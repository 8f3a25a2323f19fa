/*
 * Folds the four parts of a dotted address into one number, left to right, giving up at the first
 * unfit part.
 */
#include "utils/ipv4_number.h"

#include <QStringList>

#include "model/decimal_text.h"

namespace kiv::ui {

std::optional<quint32> ipv4Number(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() != 4) return std::nullopt;
  quint32 number = 0;
  for (const QString& part : parts) {
    const auto value = readDecimalInteger(part);
    if (!value || *value < 0 || *value > 255) return std::nullopt;
    number = number * 256 + quint32(*value);
  }
  return number;
}

}  // namespace kiv::ui
