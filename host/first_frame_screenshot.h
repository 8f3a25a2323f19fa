#pragma once

#include <QString>

class QWidget;

namespace kiv::host {

// For headless checks: once the window has painted its first frame, saves
// it as a PNG at `path` and quits the application (status 0, or 1 when the
// file could not be written).
void saveScreenshotAfterFirstFrameAndQuit(QWidget* window, const QString& path);

}  // namespace kiv::host
