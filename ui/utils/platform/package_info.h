#pragma once

#include <QString>

#include <optional>

namespace kiv::ui {

// What the program knows about its own package.
struct PackageInfo {
  QString appName;      // the application's name
  QString version;      // e.g. "1.0.0"
  QString buildNumber;  // the build's number, e.g. "100"

  // From the running application and the build settings, unless a test
  // installed other values.
  static PackageInfo current();
  static void setOverride(std::optional<PackageInfo> info);
};

}  // namespace kiv::ui
