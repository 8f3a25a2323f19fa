/*
 * Holds one delayed engine stop in a single-shot timer: it goes out through the channel when the
 * time is up, or earlier if an engine start asks for it first.
 */
#include "pages/home/controller/pending_engine_stop.h"

#include "plugin/s5_proxy_plugin.h"
#include "utils/debug_console.h"

namespace kiv::ui {

PendingEngineStop::PendingEngineStop(S5ProxyPlugin& channel, QObject* parent)
    : QObject(parent), channel_(channel) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &PendingEngineStop::send);
}

void PendingEngineStop::schedule(int delayMs) { timer_.start(delayMs); }

void PendingEngineStop::sendBeforeStart() {
  if (!timer_.isActive()) return;
  // Stopped first, so the timeout cannot send the same stop again.
  timer_.stop();
  debugPrint(QStringLiteral("[Engine] the signed-out session's stop goes before the next start"));
  send();
}

void PendingEngineStop::send() { channel_.closeProxy(); }

}  // namespace kiv::ui
