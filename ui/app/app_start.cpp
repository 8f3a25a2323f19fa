#include "app/app_start.h"

#include "app/my_app.h"
#include "common/services.h"
#include "utils/local_storage.h"
#include "utils/platform/device_info.h"
#include "utils/start_locale.h"
#include "widget/window_utils.h"

#include <QApplication>
#include <QMainWindow>

namespace kiv::ui {

bool startApplication(const app::HostContext& context) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr ||
      context.window == nullptr) {
    return false;
  }
  WindowUtil::ensureInitialized(context.window);
  WindowUtil::setWindowSize();

  auto* root = new MyApp({.hub = context.channels});
  // The settings pane turns launch at login on or off; it is set up once here.
  DeviceInfo& device = root->services().device;
  device.launchAtLogin().setup(device.package().appName, QCoreApplication::applicationFilePath());
  root->build(readStartLocale(root->services().storage));
  context.window->setCentralWidget(root);
  return true;
}

}  // namespace kiv::ui
