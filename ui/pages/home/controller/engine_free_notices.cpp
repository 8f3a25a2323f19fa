/*
 * Turns the engine's notice of freed ports into free rows and today entries without a port, once
 * the engine's own sessions confirm it. onFreed notes the account session and the binding counter,
 * then asks for the sessions; the answer is dropped, asked for again, or turned into a test on
 * port numbers that forget applies to both lists.
 */
#include "pages/home/controller/engine_free_notices.h"

#include <QPointer>

#include <functional>

#include "common/services.h"
#include "http/engine_control_client.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/today_list_part.h"
#include "utils/debug_console.h"
#include "utils/local_storage.h"
#include "utils/socket_udp_utils.h"

namespace kiv::ui {
EngineFreeNotices::EngineFreeNotices(HomePageController& controller, Services& services)
    : QObject(&controller), controller_(controller), services_(services) {
  connect(&services.udp, &SocketUDPUtils::enginePortsFreed, this, &EngineFreeNotices::onFreed);
}

void EngineFreeNotices::onFreed(const QList<int>& ports, bool all) {
  // Both values are taken before the request, so the answer can tell whether the account or the
  // bindings changed while it was under way.
  const AccountSession::Id session = controller_.session().current();
  const std::uint64_t bindingsBefore = controller_.portBindings->bindingsRecorded();
  const QPointer<EngineFreeNotices> self(this);
  services_.engine.getProxyPort(
      [](int code, const QString& message) {
        debugPrint(QStringLiteral("[UDP][notice] the engine's sessions can't be read (code=%1 "
                                  "msg=%2); the rows stay as they are")
                       .arg(code)
                       .arg(message));
      },
      [self, session, ports, all, bindingsBefore](const QList<EngineSession>& sessions) {
        if (!self || !self->controller_.session().isCurrent(session)) return;
        // A row bound while the sessions were read (a rebind after a free of
        // every port) may be missing from them: read them again rather than
        // free a binding the engine holds and charged for.
        if (self->controller_.portBindings->bindingsRecorded() != bindingsBefore) {
          // The new round takes a fresh session and counter but keeps the ports and flag of the
          // notice.
          self->onFreed(ports, all);
          return;
        }
        QSet<int> held;
        for (const EngineSession& bound : sessions) held.insert(bound.port);
        const QSet<int> named(ports.begin(), ports.end());
        // If 5001 and 5002 are named and the engine holds 5002, only 5001 is gone; with `all` set,
        // an unnamed 5003 that is not held goes too.
        self->forget([held, named, all](int port) {
          return !held.contains(port) && (all || named.contains(port));
        });
      });
}

void EngineFreeNotices::forget(const std::function<bool(int)>& gone) {
  controller_.portBindings->freeRowsWhere(gone);
  controller_.today->forgetPorts(gone);
}

}  // namespace kiv::ui
