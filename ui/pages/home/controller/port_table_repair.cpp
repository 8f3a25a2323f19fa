/*
 * Thin helpers over local storage that rebuild a port table and count its bound rows.
 */
#include "pages/home/controller/port_table_repair.h"

#include <algorithm>

#include "common/effects.h"
#include "common/services.h"
#include "lang/tr.h"
#include "utils/local_storage.h"

namespace kiv::ui {

std::optional<QList<PortForwardModel>> rebuildUnreadablePortTable(Services& services) {
  if (!services.storage.rebuildUnreadablePortForwardList()) return std::nullopt;
  services.effects.showInfo(trKey("The port table was rebuilt"));
  // Read back after the rebuild, so the caller gets the table as storage now holds it.
  return services.storage.getPortForwardList();
}

int storedBoundRowCount(const Services& services) {
  const auto rows = services.storage.readWholePortForwardList().records;
  return int(std::count_if(rows.begin(), rows.end(),
                           [](const PortForwardModel& row) { return row.isUsed(); }));
}

}  // namespace kiv::ui
