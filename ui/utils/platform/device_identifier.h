#pragma once

#include <QByteArray>
#include <QString>

namespace kiv::ui {

// An identifier of this machine for this application: a name-based UUID of
// the platform's machine identifier, so the raw machine id is never sent out.
// Where the platform has no identifier (an empty one) it is a fresh random
// UUID; the caller stores it, so every such device still gets one of its own.
QString deviceIdentifier(const QByteArray& machineId);

}  // namespace kiv::ui
