#pragma once

#include <QString>

#include "model/port_forward_model.h"
#include "model/todayList_model.h"

namespace kiv::ui {

// Which line a local port serves, as the engine tells lines apart: by the
// deciphered serial, or for a static IP by its address. The engine lets a
// line serve one port, so a line bound anew leaves its old port; these say
// which rows that was. A row stored without its record tells nothing.
struct LineIdentity {
  QString serial;
  QString staticIp;

  // A serial as the provider delivers it (enciphered) or already plain.
  static LineIdentity ofSerial(const QString& sn);
  static LineIdentity ofStaticIp(const QString& ip);
  static LineIdentity ofRow(const PortForwardModel& row);

  bool isKnown() const { return !serial.isEmpty() || !staticIp.isEmpty(); }
  // Two known identities of the same line.
  bool sameLineAs(const LineIdentity& other) const {
    return isKnown() && serial == other.serial && staticIp == other.staticIp;
  }
};

}  // namespace kiv::ui
