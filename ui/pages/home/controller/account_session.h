#pragma once

#include <QtGlobal>

#include <functional>

class QObject;

namespace kiv::ui {

// Which sign-in the work under way belongs to. Every sign-out begins a new
// session (the next sign-in continues it); work that outlives its call (a binding on
// its way through the engine, a batch, the re-binding after a start, a
// delayed refresh) takes the session it started in and, once that one has
// ended, sends and records nothing more. So nothing of one account lands in
// the next one's lists or is charged to it.
class AccountSession {
 public:
  using Id = quint64;

  Id current() const { return current_; }
  bool isCurrent(Id id) const { return id == current_; }
  // A sign-out.
  void begin() { ++current_; }
  // Runs `work` on `context`'s thread after `delayMs`, unless the session
  // current now has ended meanwhile or `context` is gone.
  void later(QObject* context, int delayMs, std::function<void()> work) const;

 private:
  Id current_ = 1;
};

}  // namespace kiv::ui
