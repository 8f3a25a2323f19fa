#include "pages/home/controller/engine_start_answer.h"

#include "common/effects.h"
#include "common/services.h"
#include "http/engine_control_client.h"
#include "lang/tr.h"
#include "plugin/s5_proxy_plugin.h"
#include "utils/debug_console.h"
#include "utils/socket_udp_utils.h"

namespace kiv::ui {

bool takeEngineStart(Services& services, const EngineStartAnswer& answer) {
  if (answer.error) {
    debugPrint(QStringLiteral("startProxy macOS failed: ") + answer.error->message);
    // Whatever answers at the control port now is not ours (another copy
    // of the program, another program): nothing may be bound there.
    const QString said = trKey("The local proxy could not start: %1").arg(answer.error->message);
    services.engine.setEngineDown(said);
    services.udp.acceptReportsFrom(0);
    // Without a host (a tool, a test of the screens) there is no engine to
    // miss and no one to tell.
    if (answer.error->code != QLatin1String(S5ProxyPlugin::kNoHostCode)) {
      services.effects.showError(said);
    }
    return false;
  }
  debugPrint(QStringLiteral("[engine] serving; reports from port %1").arg(answer.reportPort));
  services.engine.setEngineServing();
  services.udp.acceptReportsFrom(answer.reportPort);
  return true;
}

void forgetEngine(Services& services) {
  services.engine.setEngineDown(trKey("Unknown exception"));
  services.udp.acceptReportsFrom(0);
}

}  // namespace kiv::ui
