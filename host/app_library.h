#pragma once

#include "ui/app_entry.h"

#include <QLibrary>
#include <QString>

namespace kiv::host {

// The user interface library. It stays loaded for the life of the process:
// its widgets and objects live until the window goes away.
class AppLibrary {
 public:
  // lib/libApp.so next to the bin/ folder of the running executable.
  static QString defaultPath();

  // Loads the library and finds its entry; `error` says why not.
  bool load(const QString& path, QString* error);
  // Calls the entry once; false when the user interface could not start.
  bool start(const app::HostContext& context);

 private:
  QLibrary library_;
  app::AppMainFunction entry_ = nullptr;
};

}  // namespace kiv::host
