#pragma once

namespace kiv::ui {

// True while per-IP billing is active, and at process start. Written by the
// billing-mode check and the billing switch; read by the extraction-link
// builders and the UDP report reader (the billing mode of reported lines).
// UI thread only.
inline bool globalIpBilling = true;

}  // namespace kiv::ui
