#pragma once

#include <QTest>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "standin/account_day.h"
#include "standin/standin.h"

namespace kiv::test {

// An in-process stand-in provider on loopback whose account API and
// line-resource API the user interface's base URLs point at (through the
// KIV_ACCOUNT_API_URL and KIV_LINE_API_URL overrides) while it lives.
// Scripted routes are added with `routes` before start.
class StandinProvider {
 public:
  explicit StandinProvider(standin::StandinOptions options = defaultOptions(),
                           const std::function<void(standin::Standin&)>& routes = {}) {
    standin_ = std::make_unique<standin::Standin>(std::move(options));
    if (routes) routes(*standin_);
    standin_->start();
    ::setenv("KIV_ACCOUNT_API_URL", standin_->accountApiUrl().c_str(), 1);
    ::setenv("KIV_LINE_API_URL", standin_->lineApiUrl().c_str(), 1);
  }
  ~StandinProvider() {
    ::unsetenv("KIV_ACCOUNT_API_URL");
    ::unsetenv("KIV_LINE_API_URL");
    standin_->stop();
  }

  static standin::StandinOptions defaultOptions() {
    standin::StandinOptions options;
    options.gateways.clear();
    options.accounts = {{"alice@example.com", "secret-pw"}};
    options.threads = 2;
    return options;
  }

  standin::Standin& standin() { return *standin_; }

  // The gateway's charge of a line the account was handed, as the engine's
  // binding makes it: the line enters the account's today list.
  standin::AccountDay::Charge extract(const std::string& user, const std::string& ip,
                                      const std::string& plainSerial) {
    return standin_->day().charge(user + "-US-dallas-" + plainSerial + "-gw-sid-86400-TX-" + ip +
                                  "-0-0-0-0--1-AUTH");
  }

  // How many requests for the path the log holds now.
  int countOf(const std::string& path) {
    int count = 0;
    for (const auto& entry : standin_->requestLog().entries()) {
      if (entry.value("path", "") == path) ++count;
    }
    return count;
  }

  // The first logged request for the path (clear the log before a call).
  // Waits generously, running the event loop so that the request goes out.
  std::optional<standin::LogEntry> requestFor(const std::string& path) {
    std::optional<standin::LogEntry> found;
    (void)QTest::qWaitFor(
        [&] {
          for (const auto& entry : standin_->requestLog().entries()) {
            if (entry.value("path", "") == path) {
              found = entry;
              return true;
            }
          }
          return false;
        },
        15000);
    return found;
  }

 private:
  std::unique_ptr<standin::Standin> standin_;
};

// Waits on the event loop until the condition holds (15 s at most).
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 15000) {
  return QTest::qWaitFor(condition, timeoutMs);
}

}  // namespace kiv::test
