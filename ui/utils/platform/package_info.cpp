/*
 * Joins the application name that Qt holds at the time of the call with the version and build
 * number from the build settings.
 */
#include "utils/platform/package_info.h"

#include "kiv/build_settings.h"

#include <QCoreApplication>

namespace kiv::ui {

PackageInfo PackageInfo::current() {
  return {QCoreApplication::applicationName(), QString::fromLatin1(build::kAppVersion),
          QString::fromLatin1(build::kBuildNumber)};
}

}  // namespace kiv::ui
