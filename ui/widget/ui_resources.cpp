#include "widget/ui_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initUiResourceFile() { Q_INIT_RESOURCE(ui); }

namespace kiv::ui {

void ensureUiResources() {
  static const bool registered = (initUiResourceFile(), true);
  (void)registered;
}

}  // namespace kiv::ui
