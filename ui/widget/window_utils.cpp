#include "widget/window_utils.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace kiv::ui {
namespace {

QPointer<QWidget>& mainWindow() {
  static QPointer<QWidget> window;
  return window;
}

}  // namespace

WindowUtil::WindowUtil(QObject* parent) : QObject(parent) {}

void WindowUtil::ensureInitialized(QWidget* window) { mainWindow() = window; }

QWidget* WindowUtil::window() { return mainWindow().data(); }

void WindowUtil::setWindowSize() {
  QWidget* window = mainWindow();
  if (window == nullptr) return;
  // The platform's title bar stays (it is what moves the window on most
  // Linux desktops), and with it an opaque background: a translucent window
  // would only show the desktop through parts the interface leaves unpainted.
  window->setMinimumSize(kWidth, kHeight);
  window->resize(kWidth, kHeight);
  if (const QScreen* screen = window->screen()) {
    const QRect visible = screen->availableGeometry();
    // On a screen smaller than the window keep its top-left corner, and so
    // its title bar, on the screen.
    const int x = visible.x() + std::max(0, (visible.width() - kWidth) / 2);
    const int y = visible.y() + std::max(0, (visible.height() - kHeight) / 2);
    window->move(x, y);
  }
  QTimer::singleShot(0, window, [window] {
    window->show();
    window->raise();
    window->activateWindow();
  });
}

void WindowUtil::windowMaximize() {
  QWidget* window = mainWindow();
  if (window == nullptr) return;
  if (window->isMaximized()) {
    window->showNormal();
    isWindowMaximized_ = false;
  } else {
    window->showMaximized();
    isWindowMaximized_ = true;
  }
}

}  // namespace kiv::ui
