/*
 * Drives a repeating one-second tick through a single timer, which start replaces and cancel ends.
 */
#include "pages/home/controller/google_login_poll.h"

namespace kiv::ui {
namespace {

constexpr int kPollMilliseconds = 1000;

}  // namespace

void GoogleLoginPoll::start(std::function<void()> tick) {
  cancel();
  auto* timer = new QTimer(owner_);
  timer->setInterval(kPollMilliseconds);
  QObject::connect(timer, &QTimer::timeout, timer, std::move(tick));
  timer->start();
  timer_ = timer;
}

void GoogleLoginPoll::cancel() {
  if (QTimer* timer = timer_) {
    timer->stop();
    // A tick may call cancel while this timer is still emitting, so deletion waits for the event
    // loop.
    timer->deleteLater();
  }
  timer_.clear();
}

}  // namespace kiv::ui
