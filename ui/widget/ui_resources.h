#pragma once

namespace kiv::ui {

// Registers the compiled-in resources (icons, style sheet template). They
// live in a static library, whose resource initialiser the linker would
// otherwise drop; every reader of ":/..." calls this first. Idempotent.
void ensureUiResources();

}  // namespace kiv::ui
