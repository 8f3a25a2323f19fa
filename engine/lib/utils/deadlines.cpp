#include "lib/utils/deadlines.h"

#include <boost/asio/execution/context.hpp>
#include <boost/asio/query.hpp>

namespace kiv::engine {
namespace asio = boost::asio;

void Deadline::arm(const asio::any_io_executor& executor, Clock::time_point expiry) {
  disarm();
  expiry_ = expiry;
  Deadlines::of(executor).add(*this, executor);
}

void Deadline::disarm() {
  if (owner_ != nullptr) owner_->remove(*this);
}

Deadlines::Deadlines(asio::execution_context& context)
    : asio::execution_context::service(context) {}

Deadlines& Deadlines::of(const asio::any_io_executor& executor) {
  return asio::use_service<Deadlines>(asio::query(executor, asio::execution::context));
}

void Deadlines::add(Deadline& deadline, const asio::any_io_executor& executor) {
  if (down_) return;  // the loop is ending: nothing will run any more
  const bool first = earliest_ == nullptr;
  // Deadlines mostly come in order of expiry: the place is found from the end.
  Deadline* before = latest_;
  while (before != nullptr && before->expiry_ > deadline.expiry_) before = before->earlier_;
  deadline.owner_ = this;
  deadline.earlier_ = before;
  deadline.later_ = before != nullptr ? before->later_ : earliest_;
  (deadline.earlier_ != nullptr ? deadline.earlier_->later_ : earliest_) = &deadline;
  (deadline.later_ != nullptr ? deadline.later_->earlier_ : latest_) = &deadline;
  if (!timer_) {
    timer_.emplace(executor);
    if (const auto* plain = executor.target<asio::io_context::executor_type>()) {
      loop_ = &plain->context();
    }
  }
  if (first) holdLoop();
  if (!timerSet_ || deadline.expiry_ < timer_->expiry()) setTimer(deadline.expiry_);
}

void Deadlines::remove(Deadline& deadline) {
  (deadline.earlier_ != nullptr ? deadline.earlier_->later_ : earliest_) = deadline.later_;
  (deadline.later_ != nullptr ? deadline.later_->earlier_ : latest_) = deadline.earlier_;
  deadline.owner_ = nullptr;
  deadline.earlier_ = deadline.later_ = nullptr;
  if (earliest_ == nullptr) releaseLoop();
}

void Deadlines::releaseLoop() {
  if (loop_ == nullptr || !timerSet_ || released_ || down_) return;
  loop_->get_executor().on_work_finished();
  released_ = true;
}

void Deadlines::holdLoop() {
  if (!released_) return;
  loop_->get_executor().on_work_started();
  released_ = false;
}

void Deadlines::setTimer(Deadline::Clock::time_point expiry) {
  // Setting the expiry ends a wait already under way, which then completes
  // as aborted (or, if it had just gone off, as an older wait) and only
  // looks for deadlines that have passed.
  timer_->expires_at(expiry);
  timerSet_ = true;
  timer_->async_wait([this, wait = ++wait_](const boost::system::error_code& error) {
    if (wait == wait_) {
      holdLoop();  // its completion gives back the work it was counted as
      timerSet_ = false;
    }
    if (error != asio::error::operation_aborted) timerWentOff();
  });
}

void Deadlines::timerWentOff() {
  const auto now = Deadline::Clock::now();
  while (earliest_ != nullptr && earliest_->expiry_ <= now) {
    Deadline& passed = *earliest_;
    remove(passed);
    passed.passed();
  }
  if (earliest_ != nullptr && (!timerSet_ || earliest_->expiry_ < timer_->expiry())) {
    setTimer(earliest_->expiry_);
  }
}

void Deadlines::shutdown() {
  down_ = true;
  while (earliest_ != nullptr) remove(*earliest_);
  timer_.reset();
}

}  // namespace kiv::engine
