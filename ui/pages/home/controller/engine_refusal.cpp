/*
 * Logs a refused binding and picks the text to show for it.
 */
#include "pages/home/controller/engine_refusal.h"

#include "lang/tr.h"
#include "utils/debug_console.h"

namespace kiv::ui {

QString engineRefusalText(const QString& port, const QString& engineMessage) {
  debugPrint(QStringLiteral("[setPortSession] port=%1 refused by the engine: %2")
                 .arg(port, engineMessage));
  // Only the beginning is compared, case included, so the address, port and cause that follow may
  // vary.
  if (engineMessage.startsWith(QLatin1String("listen tcp "))) {
    return trKey("The port you entered is occupied, please change another port to input!");
  }
  return engineMessage;
}

}  // namespace kiv::ui
