/*
 * Keeps two independent tables by path, one of replacement answers and one of delays, behind one
 * mutex. Lookups hand out copies, so a reply in use is not touched by a later set() or clear().
 */
#include "reply_faults.h"

namespace kiv::standin {

void ReplyFaults::set(const std::string& path, HttpReply reply) {
  std::lock_guard lock(mutex_);
  replies_[path] = std::move(reply);
}

void ReplyFaults::clear(std::string_view path) {
  std::lock_guard lock(mutex_);
  // clear() leaves the path's delay in place; only setDelay() with zero removes it.
  if (const auto found = replies_.find(path); found != replies_.end()) replies_.erase(found);
}

std::optional<HttpReply> ReplyFaults::replyFor(std::string_view path) const {
  std::lock_guard lock(mutex_);
  const auto found = replies_.find(path);
  if (found == replies_.end()) return std::nullopt;
  return found->second;
}

void ReplyFaults::setDelay(const std::string& path, std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  // A zero or negative delay is not stored but removes the entry, and delayFor() reads a missing
  // entry as zero.
  if (delay.count() > 0) {
    delays_[path] = delay;
  } else if (const auto found = delays_.find(path); found != delays_.end()) {
    delays_.erase(found);
  }
}

std::chrono::milliseconds ReplyFaults::delayFor(std::string_view path) const {
  std::lock_guard lock(mutex_);
  const auto found = delays_.find(path);
  return found == delays_.end() ? std::chrono::milliseconds(0) : found->second;
}

}  // namespace kiv::standin
