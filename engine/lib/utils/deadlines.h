#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <cstdint>
#include <optional>

namespace kiv::engine {

class Deadlines;

// A point in time a loop watches for one connection (its handshake's end,
// its dial's). Arming links it into its loop's Deadlines and disarming
// unlinks it: neither touches a timer, so a deadline that is met (nearly
// every one) costs no system call and no completion. Armed, it must stay
// on its loop's thread; it disarms itself when destroyed.
class Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  Deadline() = default;
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
  virtual ~Deadline() { disarm(); }

  // Calls passed() on the loop of `executor` once `expiry` has come, unless
  // disarmed first. Arming an armed deadline moves it.
  void arm(const boost::asio::any_io_executor& executor, Clock::time_point expiry);
  void disarm();
  bool armed() const { return owner_ != nullptr; }
  Clock::time_point expiry() const { return expiry_; }

 protected:
  // Runs on the loop, already disarmed.
  virtual void passed() = 0;

 private:
  friend class Deadlines;
  Deadlines* owner_ = nullptr;
  Deadline* earlier_ = nullptr;
  Deadline* later_ = nullptr;
  Clock::time_point expiry_{};
};

// The armed deadlines of one loop (a context run by one thread), in order of
// expiry, and the one timer that serves them all. The timer is set for the
// earliest deadline and left alone when deadlines are disarmed: it then goes
// off for nothing at most once and is set for the earliest one left. A loop
// whose connections meet their deadlines one after another thus sets its
// timer about once per deadline's length, not once per connection.
class Deadlines : public boost::asio::execution_context::service {
 public:
  using key_type = Deadlines;  // found by type, with no identifier of its own
  explicit Deadlines(boost::asio::execution_context& context);

  // The deadlines of the loop that runs `executor`.
  static Deadlines& of(const boost::asio::any_io_executor& executor);

  void add(Deadline& deadline, const boost::asio::any_io_executor& executor);
  void remove(Deadline& deadline);

 private:
  void shutdown() override;
  void setTimer(Deadline::Clock::time_point expiry);
  void timerWentOff();
  // A timer left set with no deadline to serve must not keep its loop
  // running: run() returns once only such a timer is left, as it would if
  // every deadline had a timer of its own, cancelled with it.
  void releaseLoop();
  void holdLoop();

  Deadline* earliest_ = nullptr;
  Deadline* latest_ = nullptr;
  boost::asio::io_context* loop_ = nullptr;         // none: the timer always counts
  std::optional<boost::asio::steady_timer> timer_;  // made with the first deadline
  bool timerSet_ = false;                           // a wait is under way, for the timer's expiry
  std::uint64_t wait_ = 0;                          // the number of that wait
  bool released_ = false;                           // that wait no longer counts as the loop's work
  bool down_ = false;
};

}  // namespace kiv::engine
