/*
 * Answers machine queries from QSysInfo and systemNetworkInterfaces, keeping no copy of the
 * results here.
 */
#include "utils/platform/device_info.h"

#include <QSysInfo>

namespace kiv::ui {

QByteArray SystemDeviceInfo::machineId() const { return QSysInfo::machineUniqueId(); }

QList<NetworkInterfaceEntry> SystemDeviceInfo::networkInterfaces() const {
  return systemNetworkInterfaces();
}

}  // namespace kiv::ui
