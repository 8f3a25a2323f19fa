#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

namespace kiv::ui {

// One network interface of the machine with every address it holds.
struct NetworkInterfaceEntry {
  QString name;
  QList<QHostAddress> addresses;
};

// The machine's interfaces in the platform's order.
QList<NetworkInterfaceEntry> systemNetworkInterfaces();

}  // namespace kiv::ui
