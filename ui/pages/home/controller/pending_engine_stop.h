#pragma once

#include <QObject>
#include <QTimer>

namespace kiv::ui {

class S5ProxyPlugin;

// The engine stop that a sign-out asks for a moment later, once the engine
// has had time to free its ports. It belongs to the signed-out session's
// engine: an engine start meanwhile sends it at once, ahead of the start
// (the host runs the two in order), so the next account's engine is never
// stopped by it. UI thread only.
class PendingEngineStop : public QObject {
  Q_OBJECT
 public:
  explicit PendingEngineStop(S5ProxyPlugin& channel, QObject* parent = nullptr);

  void schedule(int delayMs);
  // Before an engine start: a stop still due goes out now.
  void sendBeforeStart();
  bool isPending() const { return timer_.isActive(); }

 private:
  void send();

  S5ProxyPlugin& channel_;
  QTimer timer_;
};

}  // namespace kiv::ui
