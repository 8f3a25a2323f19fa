#pragma once

#include <QString>

namespace kiv::ui {

// What the program knows about its own package.
struct PackageInfo {
  QString appName;      // the application's name
  QString version;      // e.g. "1.0.0"
  QString buildNumber;  // the build's number, e.g. "100"

  // From the running application and the build settings.
  static PackageInfo current();
};

}  // namespace kiv::ui
