#pragma once

#include <functional>

namespace kiv::ui {

// The browser sign-in poll of the sign-in dialog: while the user signs in on
// the provider's web page, a 1 s periodic timer asks whether that sign-in is
// done. At most one poll runs; it outlives the dialog and ends only when a
// sign-in of either kind succeeds. UI thread only.
class GoogleLoginPoll {
 public:
  // Replaces a running poll with one that calls `tick` every second.
  static void start(std::function<void()> tick);
  // Stops the poll, when one runs.
  static void cancel();
  static bool isRunning();
};

}  // namespace kiv::ui
