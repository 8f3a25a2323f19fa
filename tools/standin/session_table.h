#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kiv::standin {

// The sign-ins the account API knows: the session tokens it handed out (sent back by the
// user interface in the "session-id" header), and the devices that signed in through the
// browser and have not yet polled for it. Thread-safe.
class SessionTable {
 public:
  // A new random token that stands for the user until it is closed.
  std::string open(const std::string& user);
  std::optional<std::string> userOf(std::string_view token) const;
  void close(std::string_view token);
  std::size_t openCount() const;

  // The browser sign-in: the device's next status poll signs in as the user, once.
  void markDeviceSignedIn(const std::string& device, const std::string& user);
  std::optional<std::string> takeDeviceSignIn(std::string_view device);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> users_;    // token to user
  std::map<std::string, std::string, std::less<>> devices_;  // device to user
};

}  // namespace kiv::standin
