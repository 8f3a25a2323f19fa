/*
 * Draws whole numbers and the shown pings from Qt's system generator.
 */
#include "utils/random_source.h"

#include <QRandomGenerator>

namespace kiv::ui {

int SystemRandom::between(int lowest, int highest) {
  // bounded() excludes its upper end: 98 goes in as 99 to stay reachable.
  return QRandomGenerator::system()->bounded(lowest, highest + 1);
}

QString drawnPing(RandomSource& random) { return QString::number(random.between(30, 98)); }

}  // namespace kiv::ui
