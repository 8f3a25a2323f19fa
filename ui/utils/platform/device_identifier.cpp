#include "utils/platform/device_identifier.h"

#include <QSysInfo>
#include <QUuid>

#include <utility>

namespace kiv::ui {
namespace {

// Namespace of the name-based identifiers; fixed for the application, so a
// machine keeps its identifier across installs.
const QUuid kApplicationNamespace(QStringLiteral("6f3b8c2e-9d41-5a7e-b1c4-2e8f0a6d9b35"));

MachineIdSource& sourceOverride() {
  static MachineIdSource source;
  return source;
}

QByteArray machineId() {
  if (const auto& source = sourceOverride()) return source();
  return QSysInfo::machineUniqueId();
}

}  // namespace

QString deviceIdentifier() {
  const QByteArray id = machineId();
  const QUuid uuid =
      id.isEmpty() ? QUuid::createUuid() : QUuid::createUuidV5(kApplicationNamespace, id);
  return uuid.toString(QUuid::WithoutBraces);
}

void setMachineIdSourceForTesting(MachineIdSource source) { sourceOverride() = std::move(source); }

}  // namespace kiv::ui
