#include "pages/home/controller/engine_free_notices.h"

#include <QPointer>

#include <functional>

#include "common/services.h"
#include "http/engine_control_client.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/port_bindings.h"
#include "utils/debug_console.h"
#include "utils/local_storage.h"
#include "utils/socket_udp_utils.h"

namespace kiv::ui {
namespace {

// The port an entry is bound to, 0 for none.
int entryPort(const TodayListModel& entry) {
  if (entry.BindPort && !entry.BindPort->isEmpty()) return entry.BindPort->toInt();
  return entry.port.value_or(0);
}

// The entries bound to a port that is gone lose it; whether any did.
bool clearPorts(QList<TodayListModel>& entries, const std::function<bool(int)>& gone) {
  bool changed = false;
  for (TodayListModel& entry : entries) {
    const int port = entryPort(entry);
    if (port <= 0 || !gone(port)) continue;
    entry.isBind = false;
    entry.BindPort = QString();
    entry.port = 0;
    changed = true;
  }
  return changed;
}

}  // namespace

EngineFreeNotices::EngineFreeNotices(HomePageController& controller, Services& services)
    : QObject(&controller), controller_(controller), services_(services) {
  connect(&services.udp, &SocketUDPUtils::enginePortsFreed, this, &EngineFreeNotices::onFreed);
}

void EngineFreeNotices::onFreed(const QList<int>& ports, bool all) {
  const AccountSession::Id session = controller_.session().current();
  const QPointer<EngineFreeNotices> self(this);
  services_.engine.getProxyPort(
      [](int code, const QString& message) {
        debugPrint(QStringLiteral("[UDP][notice] the engine's sessions can't be read (code=%1 "
                                  "msg=%2); the rows stay as they are")
                       .arg(code)
                       .arg(message));
      },
      [self, session, ports, all](const QList<EngineSession>& sessions) {
        if (!self || !self->controller_.session().isCurrent(session)) return;
        QSet<int> held;
        for (const EngineSession& bound : sessions) held.insert(bound.port);
        const QSet<int> named(ports.begin(), ports.end());
        self->forget([held, named, all](int port) {
          return !held.contains(port) && (all || named.contains(port));
        });
      });
}

void EngineFreeNotices::forget(const std::function<bool(int)>& gone) {
  controller_.portBindings->freeRowsWhere(gone);

  QList<TodayListModel> shown = controller_.todayList.value();
  if (clearPorts(shown, gone)) controller_.todayList = shown;
  controller_.invalidList.removeIf([&gone](const TodayListModel& entry) {
    return entryPort(entry) > 0 && gone(entryPort(entry));
  });
  controller_.hasInvalidLines = !controller_.invalidList.value().isEmpty();
  controller_.invalidCountText = QString::number(controller_.invalidList.size());

  // The stored lists, when they read whole: a partial read is not written back.
  LocalStorage& storage = services_.storage;
  auto today = storage.readWholeTodayList();
  if (today.state == WholeRead<TodayListModel>::State::Whole && clearPorts(today.records, gone)) {
    storage.updateTodayList(today.records);
  }
  auto api = storage.readWholeAPITodayList();
  if (api.state == WholeRead<TodayListModel>::State::Whole && clearPorts(api.records, gone)) {
    storage.updateAPITodayList(api.records);
  }
}

}  // namespace kiv::ui
