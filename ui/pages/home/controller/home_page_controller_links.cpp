/*
 * Works out the host, port, billing mode and lock that the extraction links are built from, and
 * rewrites both links from one such origin so that they agree.
 */
#include "common/shared_state.h"
#include "http/engine_control_client.h"
#include "pages/home/controller/home_page_controller.h"

namespace kiv::ui {

LinkOrigin HomePageController::linkOrigin() const {
  QString host = services_.engine.host();
  // The engine's own host wins; the chosen local address, then loopback, only fill in.
  if (host.isEmpty()) host = localAddress.value();
  if (host.isEmpty()) host = QStringLiteral("127.0.0.1");
  return {.host = host,
          .port = services_.engine.apiPort(),
          .ipBilling = services_.shared.ipBillingActive,
          .authLock = services_.shared.autoProxyAuthLock};
}

void HomePageController::updateExtractionLinks() {
  const LinkOrigin origin = linkOrigin();
  homeSearchViewModel->updateApiURL(apiProxyFilter.value(), origin);
  homeSearchViewModel->updateAutoApiURL(autoProxyFilter.value(), origin);
}

}  // namespace kiv::ui
