#include "utils/platform/device_identifier.h"

#include <QUuid>

namespace kiv::ui {
namespace {

// Namespace of the name-based identifiers; fixed for the application, so a
// machine keeps its identifier across installs.
const QUuid kApplicationNamespace(QStringLiteral("6f3b8c2e-9d41-5a7e-b1c4-2e8f0a6d9b35"));

}  // namespace

QString deviceIdentifier(const QByteArray& machineId) {
  const QUuid uuid = machineId.isEmpty() ? QUuid::createUuid()
                                         : QUuid::createUuidV5(kApplicationNamespace, machineId);
  return uuid.toString(QUuid::WithoutBraces);
}

}  // namespace kiv::ui
