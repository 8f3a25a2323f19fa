#pragma once

#include <QList>

#include <optional>

#include "model/port_forward_model.h"

namespace kiv::ui {

struct Services;

// A stored port table that can't be read is rebuilt from the stored range
// and the bindings the user's stored today lists know, and the customer is
// told; the table as it now stands, or none when it needed no rebuild.
std::optional<QList<PortForwardModel>> rebuildUnreadablePortTable(Services& services);

// How many rows of the stored table are bound now.
int storedBoundRowCount(const Services& services);

}  // namespace kiv::ui
