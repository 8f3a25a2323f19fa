#pragma once

#include <QString>

#include <chrono>

class QImage;
class QWidget;

namespace kiv::host {

// For headless checks: once the window has painted its first frame and then
// `delay` has passed (time for an automatic sign-in to fill the window),
// saves it as a PNG at `path` and quits the application: status 0, or 1 when
// the file could not be written or the frame is blank (mostly one colour;
// the file is still written, to look at).
void saveScreenshotAfterFirstFrameAndQuit(QWidget* window, const QString& path,
                                          std::chrono::milliseconds delay = {});

// Whether one colour covers more than `share` (0..1) of the image's pixels:
// a window that failed to draw its content.
bool isMostlyOneColour(const QImage& image, double share = 0.95);

}  // namespace kiv::host
