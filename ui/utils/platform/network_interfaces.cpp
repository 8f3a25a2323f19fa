#include "utils/platform/network_interfaces.h"

#include <QNetworkInterface>

#include <utility>

namespace kiv::ui {
namespace {

NetworkInterfaceLister& listerOverride() {
  static NetworkInterfaceLister lister;
  return lister;
}

}  // namespace

QList<NetworkInterfaceEntry> listNetworkInterfaces() {
  if (const auto& lister = listerOverride()) return lister();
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

void setNetworkInterfaceListerForTesting(NetworkInterfaceLister lister) {
  listerOverride() = std::move(lister);
}

}  // namespace kiv::ui
