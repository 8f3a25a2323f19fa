/*
 * Loads the user interface at run time and starts it: load stores the entry pointer that start
 * calls, and start returns false without one.
 */
#include "host/app_library.h"

#include <QCoreApplication>
#include <QDir>

namespace kiv::host {

QString AppLibrary::defaultPath() {
  return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                         QStringLiteral("/../lib/libApp.so"));
}

bool AppLibrary::load(const QString& path, QString* error) {
  library_.setFileName(path);
  if (!library_.load()) {
    if (error != nullptr) *error = library_.errorString();
    return false;
  }
  // The cast is unchecked: the library's entry must really have the AppMainFunction signature.
  entry_ = reinterpret_cast<app::AppMainFunction>(library_.resolve(app::kAppMainSymbol));
  if (entry_ == nullptr) {
    if (error != nullptr) *error = library_.errorString();
    return false;
  }
  return true;
}

bool AppLibrary::start(const app::HostContext& context) {
  return entry_ != nullptr && entry_(&context);
}

}  // namespace kiv::host
