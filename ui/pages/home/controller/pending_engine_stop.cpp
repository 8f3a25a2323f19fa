#include "pages/home/controller/pending_engine_stop.h"

#include "plugin/s5_proxy_plugin.h"
#include "utils/debug_console.h"

namespace kiv::ui {

PendingEngineStop::PendingEngineStop(S5ProxyPlugin& channel, std::function<void()> sent,
                                     QObject* parent)
    : QObject(parent), channel_(channel), sent_(std::move(sent)) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &PendingEngineStop::send);
}

void PendingEngineStop::schedule(int delayMs) { timer_.start(delayMs); }

void PendingEngineStop::sendBeforeStart() {
  if (!timer_.isActive()) return;
  timer_.stop();
  debugPrint(QStringLiteral("[Engine] the signed-out session's stop goes before the next start"));
  send();
}

void PendingEngineStop::send() {
  if (sent_) sent_();
  channel_.closeProxy();
}

}  // namespace kiv::ui
