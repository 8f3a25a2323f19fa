#pragma once

// The contract between the host program and the App library: the host loads
// the library, looks up kAppMainSymbol and calls it once with what the user
// interface needs from the host.
class QMainWindow;

namespace kiv::channels {
class ChannelHub;
}

namespace kiv::app {

struct HostContext {
  QMainWindow* window = nullptr;                  // the one main window, not yet shown
  kiv::channels::ChannelHub* channels = nullptr;  // the host's channel handlers
};

// Builds the user interface into the window; false when it cannot start.
using AppMainFunction = bool (*)(const HostContext* context);

inline constexpr char kAppMainSymbol[] = "kivAppMain";

}  // namespace kiv::app
