/*
 * Keeps the single repeating timer in a static guarded pointer: start cancels the old timer before
 * making a new one, and isRunning only tests the pointer, which cancel clears.
 */
#include "pages/login/google_login_poll.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace kiv::ui {
namespace {

constexpr int kPollMilliseconds = 1000;

QPointer<QTimer>& pollTimer() {
  static QPointer<QTimer> timer;
  return timer;
}

}  // namespace

void GoogleLoginPoll::start(std::function<void()> tick) {
  cancel();
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(kPollMilliseconds);
  QObject::connect(timer, &QTimer::timeout, timer, std::move(tick));
  timer->start();
  pollTimer() = timer;
}

void GoogleLoginPoll::cancel() {
  if (QTimer* timer = pollTimer()) {
    timer->stop();
    // Deleted later, because the tick may itself call cancel.
    timer->deleteLater();
  }
  pollTimer().clear();
}

bool GoogleLoginPoll::isRunning() { return pollTimer() != nullptr; }

}  // namespace kiv::ui
