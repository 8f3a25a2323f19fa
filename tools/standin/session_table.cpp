/*
 * Maps random tokens to users for open sessions, and devices to users for browser sign-ins that
 * wait to be collected. One mutex guards both maps, and lookups return copies.
 */
#include "session_table.h"

#include "random_text.h"

namespace kiv::standin {

std::string SessionTable::open(const std::string& user) {
  // Sixteen random bytes give a token of 32 characters, drawn before the lock is taken.
  auto token = randomHex(16);
  std::lock_guard lock(mutex_);
  users_[token] = user;
  return token;
}

std::optional<std::string> SessionTable::userOf(std::string_view token) const {
  std::lock_guard lock(mutex_);
  const auto found = users_.find(token);
  if (found == users_.end()) return std::nullopt;
  return found->second;
}

void SessionTable::close(std::string_view token) {
  std::lock_guard lock(mutex_);
  if (const auto found = users_.find(token); found != users_.end()) users_.erase(found);
}

std::size_t SessionTable::openCount() const {
  std::lock_guard lock(mutex_);
  return users_.size();
}

void SessionTable::markDeviceSignedIn(const std::string& device, const std::string& user) {
  std::lock_guard lock(mutex_);
  // A second sign-in on the same device replaces the waiting user.
  devices_[device] = user;
}

std::optional<std::string> SessionTable::takeDeviceSignIn(std::string_view device) {
  std::lock_guard lock(mutex_);
  const auto found = devices_.find(device);
  if (found == devices_.end()) return std::nullopt;
  // Taken out before the entry is erased, all under one lock, so two polls at once can't both sign
  // in.
  auto user = std::move(found->second);
  devices_.erase(found);
  return user;
}

}  // namespace kiv::standin
