#pragma once

#include <QRandomGenerator>
#include <QString>

namespace kiv::ui {

// The provider reports no latency for its lines; the lists show a drawn one,
// 30 to 98 ms, from the system's secure generator.
inline QString drawnPing() {
  return QString::number(30 + QRandomGenerator::system()->bounded(69));
}

}  // namespace kiv::ui
