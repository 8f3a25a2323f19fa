#include "reply_faults.h"

namespace kiv::standin {

void ReplyFaults::set(const std::string& path, HttpReply reply) {
  std::lock_guard lock(mutex_);
  replies_[path] = std::move(reply);
}

void ReplyFaults::clear(std::string_view path) {
  std::lock_guard lock(mutex_);
  if (const auto found = replies_.find(path); found != replies_.end()) replies_.erase(found);
}

std::optional<HttpReply> ReplyFaults::replyFor(std::string_view path) const {
  std::lock_guard lock(mutex_);
  const auto found = replies_.find(path);
  if (found == replies_.end()) return std::nullopt;
  return found->second;
}

}  // namespace kiv::standin
