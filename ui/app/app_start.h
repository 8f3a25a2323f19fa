#pragma once

#include "app_entry.h"

namespace kiv::ui {

// Starts the user interface inside the host's window: package information,
// launch at login, window size and first show, the stored language, then the
// root application. False when there is no application or window to use.
bool startApplication(const app::HostContext& context);

}  // namespace kiv::ui
