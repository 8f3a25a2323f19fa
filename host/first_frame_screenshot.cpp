#include "host/first_frame_screenshot.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace kiv::host {
namespace {

class FirstFrameWatcher : public QObject {
 public:
  FirstFrameWatcher(QWidget* window, QString path)
      : QObject(window), window_(window), path_(std::move(path)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The native window exists once the widget is shown; its first expose is
    // the first frame on screen.
    if (watched == window_ && event->type() == QEvent::Show && window_->windowHandle()) {
      window_->windowHandle()->installEventFilter(this);
    }
    if (event->type() == QEvent::Expose && !taken_ && window_ &&
        window_->windowHandle() == watched && window_->windowHandle()->isExposed()) {
      taken_ = true;
      // Grab on the next turn, after this frame has been painted.
      QMetaObject::invokeMethod(this, &FirstFrameWatcher::saveAndQuit, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void saveAndQuit() {
    const bool saved = window_ && window_->grab().save(path_, "PNG");
    if (!saved) std::fprintf(stderr, "could not save the screenshot\n");
    QCoreApplication::exit(saved ? 0 : 1);
  }

  QPointer<QWidget> window_;
  QString path_;
  bool taken_ = false;
};

}  // namespace

void saveScreenshotAfterFirstFrameAndQuit(QWidget* window, const QString& path) {
  auto* watcher = new FirstFrameWatcher(window, path);
  window->installEventFilter(watcher);
  if (window->isVisible() && window->windowHandle()) {
    window->windowHandle()->installEventFilter(watcher);
    window->update();
  }
}

}  // namespace kiv::host
