#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

namespace kiv::ui {

// One network interface of the machine with every address it holds.
struct NetworkInterfaceEntry {
  QString name;
  QList<QHostAddress> addresses;
};

// The machine's interfaces in the platform's order (QNetworkInterface by
// default).
QList<NetworkInterfaceEntry> listNetworkInterfaces();

// Tests swap the listing; an empty function restores the platform's.
using NetworkInterfaceLister = std::function<QList<NetworkInterfaceEntry>()>;
void setNetworkInterfaceListerForTesting(NetworkInterfaceLister lister);

}  // namespace kiv::ui
