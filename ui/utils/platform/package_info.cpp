#include "utils/platform/package_info.h"

#include "kiv/build_settings.h"

#include <QCoreApplication>

namespace kiv::ui {
namespace {

std::optional<PackageInfo>& overridden() {
  static std::optional<PackageInfo> info;
  return info;
}

}  // namespace

PackageInfo PackageInfo::current() {
  if (overridden()) return *overridden();
  return {QCoreApplication::applicationName(), QString::fromLatin1(build::kAppVersion),
          QString::fromLatin1(build::kBuildNumber)};
}

void PackageInfo::setOverride(std::optional<PackageInfo> info) { overridden() = std::move(info); }

}  // namespace kiv::ui
