#include "host/main_host_window.h"

#include <QGuiApplication>

namespace kiv::host {

MainHostWindow::MainHostWindow(HostServices services, QWidget* parent)
    : QMainWindow(parent),
      proxyPlugin_(std::move(services.engine)),
      openFilePlugin_(std::move(services.openTool)) {
  // The platform's window decorations stay: without a title bar a window
  // cannot be moved on most Linux desktops.

  // Without a screen the window keeps Qt's default size.
  if (QGuiApplication::primaryScreen() != nullptr) resize(1200, 720);

  // Audio, connectivity, device information, paths, screen, store, SQLite,
  // URL opening, video, wake lock, web view and window management are plain
  // Qt or our own small classes here, so no toolkit plugins are registered
  // before the host's two channels.
  proxyPlugin_.registerOn(hub_);
  openFilePlugin_.registerOn(hub_);
}

MainHostWindow::~MainHostWindow() {
  // The user interface is built from the App library; delete it while the
  // hub and handlers it may still reach are alive.
  delete takeCentralWidget();
}

}  // namespace kiv::host
