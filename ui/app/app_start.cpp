#include "app/app_start.h"

#include "app/my_app.h"
#include "common/host_channels.h"
#include "common/start_locale.h"
#include "utils/platform/launch_at_login.h"
#include "utils/platform/package_info.h"
#include "utils/window_utils.h"

#include <QApplication>
#include <QMainWindow>

namespace kiv::ui {

bool startApplication(const app::HostContext& context) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr ||
      context.window == nullptr) {
    return false;
  }
  setHostChannelHub(context.channels);

  const PackageInfo package = PackageInfo::current();
  // Only set up here; the settings pane turns it on or off.
  LaunchAtLogin::instance().setup(package.appName, QCoreApplication::applicationFilePath());

  WindowUtil::ensureInitialized(context.window);
  WindowUtil::setWindowSize();

  auto* root = new MyApp(readStartLocale());
  root->build();
  context.window->setCentralWidget(root);
  return true;
}

}  // namespace kiv::ui
