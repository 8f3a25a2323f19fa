#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace kiv::ui {

// An identifier of this machine for this application: a name-based UUID of
// the platform's machine identifier, so the raw machine id is never sent out.
// Where the platform has no identifier it is a fresh random UUID; the caller
// stores it, so every such device still gets one of its own.
QString deviceIdentifier();

// The platform's machine identifier (QSysInfo::machineUniqueId by default);
// tests swap it. An empty function restores the platform's.
using MachineIdSource = std::function<QByteArray()>;
void setMachineIdSourceForTesting(MachineIdSource source);

}  // namespace kiv::ui
