/*
 * Saves a picture of a window after its first frame and ends the application with 0, or with 1
 * when saving failed or the picture is blank. An event filter waits for the widget's Show, moves
 * on to the native window, and its first Expose starts the delay before the grab.
 */
#include "host/first_frame_screenshot.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace kiv::host {
namespace {

class FirstFrameWatcher : public QObject {
 public:
  // The window is the parent and owns the watcher, which therefore goes away with it.
  FirstFrameWatcher(QWidget* window, QString path, std::chrono::milliseconds delay)
      : QObject(window), window_(window), path_(std::move(path)), delay_(delay) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The native window exists once the widget is shown; its first expose is
    // the first frame on screen.
    if (watched == window_ && event->type() == QEvent::Show && window_->windowHandle()) {
      window_->windowHandle()->installEventFilter(this);
    }
    // Expose also arrives when a window becomes hidden, hence isExposed; taken_ keeps later
    // exposes from starting a second grab.
    if (event->type() == QEvent::Expose && !taken_ && window_ &&
        window_->windowHandle() == watched && window_->windowHandle()->isExposed()) {
      taken_ = true;
      // Grab after this frame has been painted, and after the delay asked for.
      QTimer::singleShot(delay_, this, &FirstFrameWatcher::saveAndQuit);
    }
    return false;
  }

 private:
  void saveAndQuit() {
    // A window already gone gives a null image, which counts as not saved and exits with 1.
    const QImage frame = window_ ? window_->grab().toImage() : QImage();
    const bool saved = !frame.isNull() && frame.save(path_, "PNG");
    if (!saved) qCritical("could not save the screenshot");
    const bool blank = saved && isMostlyOneColour(frame);
    if (blank) qCritical("the screenshot is blank: one colour covers the window");
    QCoreApplication::exit(saved && !blank ? 0 : 1);
  }

  QPointer<QWidget> window_;
  QString path_;
  std::chrono::milliseconds delay_;
  bool taken_ = false;
};

}  // namespace

bool isMostlyOneColour(const QImage& image, double share) {
  if (image.isNull()) return true;
  // Gives 4 bytes per pixel, so that a scan line can be read as QRgb values.
  const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
  QHash<QRgb, qint64> counts;
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) ++counts[line[x]];
  }
  const qint64 most = *std::max_element(counts.cbegin(), counts.cend());
  // With a share of 0.99, a 100 x 100 image needs more than 9900 pixels of one colour.
  return most > share * pixels.width() * pixels.height();
}

void saveScreenshotAfterFirstFrameAndQuit(QWidget* window, const QString& path,
                                          std::chrono::milliseconds delay) {
  auto* watcher = new FirstFrameWatcher(window, path, delay);
  window->installEventFilter(watcher);
  // For a window already shown, the Show event has passed, so its native window is watched
  // directly.
  if (window->isVisible() && window->windowHandle()) {
    window->windowHandle()->installEventFilter(watcher);
    window->update();
  }
}

}  // namespace kiv::host
