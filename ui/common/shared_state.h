#pragma once

#include <QString>

#include <optional>

namespace kiv::ui {

// The few values that code without the home controller at hand reads: the
// engine-report reader and the extraction-link builders. One per services
// bundle; UI thread only.
struct SharedState {
  // True while per-IP billing is active, and at start. Written by the
  // billing-mode check and the billing switch; read by the link builders and
  // the report reader (the billing mode of reported lines).
  bool ipBillingActive = true;
  // The auth value ("0" or "1") of the billing mode in force when the
  // automatic batch binding started; none while it does not run.
  std::optional<QString> autoProxyAuthLock;
};

}  // namespace kiv::ui
