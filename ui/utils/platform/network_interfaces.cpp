/*
 * Takes a fresh snapshot of the host's interfaces from Qt and keeps each one's name and IP
 * addresses; an interface without addresses is still listed, with an empty list.
 */
#include "utils/platform/network_interfaces.h"

#include <QNetworkInterface>

namespace kiv::ui {

QList<NetworkInterfaceEntry> systemNetworkInterfaces() {
  QList<NetworkInterfaceEntry> entries;
  for (const QNetworkInterface& netInterface : QNetworkInterface::allInterfaces()) {
    NetworkInterfaceEntry entry{netInterface.name(), {}};
    for (const QNetworkAddressEntry& address : netInterface.addressEntries()) {
      entry.addresses.append(address.ip());
    }
    entries.append(entry);
  }
  return entries;
}

}  // namespace kiv::ui
