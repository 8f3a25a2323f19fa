#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

#include "model/login_model.h"

namespace kiv::ui {

struct Services;

// The start's automatic sign-in with the stored account, and its repeats
// while it fails: a provider that is down at start must not leave the
// program without its engine once the provider answers again. After a
// failure the window reads as signed out; the stored sign-in is tried again
// every 30 s and at each Refresh, quietly (no loading overlay), until one
// succeeds, another sign-in succeeds, or the user signs out. A time-out is
// asked again at once. UI thread only.
class StoredSignInRetry : public QObject {
  Q_OBJECT
 public:
  static constexpr int kRetryMs = 30000;
  using SignedIn = std::function<void(const LoginModel& model)>;
  using Failed = std::function<void()>;

  // `signedIn` takes the account of a sign-in that succeeded; `failed` runs
  // after each failure (not after a time-out, which is asked again).
  StoredSignInRetry(Services& services, SignedIn signedIn, Failed failed,
                    QObject* parent = nullptr);

  // The automatic sign-in of the start: the stored account's e-mail and
  // password, with the loading overlay.
  void start();
  // A Refresh: asks again now while the stored sign-in waits for a retry.
  void retryNow();
  // A sign-in succeeded or the user signed out: no more repeats.
  void stop();
  bool isWaiting() const { return timer_.isActive(); }

 private:
  void attempt(bool isLoading);

  Services& services_;
  SignedIn signedIn_;
  Failed failed_;
  QTimer timer_;
  // Each attempt's answer is taken only while no later attempt or stop came.
  quint64 attempt_ = 0;
};

}  // namespace kiv::ui
