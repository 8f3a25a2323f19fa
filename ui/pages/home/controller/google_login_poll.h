#pragma once

#include <QPointer>
#include <QTimer>

#include <functional>

namespace kiv::ui {

// The browser sign-in poll of the sign-in dialog: while the user signs in on
// the provider's web page, a 1 s periodic timer asks whether that sign-in is
// done. At most one poll runs; it outlives the dialog and ends only when a
// sign-in of either kind succeeds (or its owner goes). UI thread only.
class GoogleLoginPoll {
 public:
  // The timers are children of `owner`.
  explicit GoogleLoginPoll(QObject* owner) : owner_(owner) {}

  // Replaces a running poll with one that calls `tick` every second.
  void start(std::function<void()> tick);
  // Stops the poll, when one runs; safe inside a tick.
  void cancel();
  bool isRunning() const { return timer_ != nullptr; }

 private:
  QObject* owner_;
  QPointer<QTimer> timer_;
};

}  // namespace kiv::ui
