// The program KIV_S5_Proxy: the main window with the host's channels, the
// linked engine behind them, and the user interface loaded from libApp.so.
#include "host/app_library.h"
#include "host/descriptor_limit.h"
#include "host/first_frame_screenshot.h"
#include "host/linked_engine.h"
#include "host/main_host_window.h"
#include "host/program_log.h"
#include "host/single_instance.h"

#include "kiv/build_settings.h"

#include <QApplication>

#include <algorithm>
#include <memory>
#include <string_view>

int main(int argc, char** argv) {
  kiv::host::raiseDescriptorLimit();
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("KIVProxy"));
  QApplication::setApplicationName(QStringLiteral("KIV_S5_Proxy"));
  QApplication::setApplicationVersion(QString::fromLatin1(kiv::build::kAppVersion));
  QApplication::setQuitOnLastWindowClosed(true);

  const auto given = [&](std::string_view option) {
    return std::any_of(argv + 1, argv + argc,
                       [option](const char* argument) { return option == argument; });
  };
  // A second start on the same profile brings the running window forward.
  kiv::host::SingleInstance single(kiv::host::SingleInstance::programProfile());
  // For scripts: only bring a running copy forward; status 0 when one came,
  // 3 when none runs.
  if (given("--bring-forward")) return single.bringForwardTheRunningCopy() ? 0 : 3;
  if (!single.claim()) return 0;

  // From here on the lines go to the log file; the terminal gets warnings
  // and errors, and every line with --verbose.
  kiv::host::ProgramLog log(kiv::host::ProgramLog::defaultFolder(), given("--verbose"));

  kiv::host::MainHostWindow window({std::make_shared<kiv::host::LinkedEngine>()});
  QObject::connect(&single, &kiv::host::SingleInstance::anotherStartAsked, &window, [&window] {
    window.showNormal();
    window.raise();
    window.activateWindow();
  });

  kiv::host::AppLibrary ui;
  QString error;
  if (!ui.load(kiv::host::AppLibrary::defaultPath(), &error)) {
    qCritical("cannot load the user interface: %s", qPrintable(error));
    return 1;
  }
  if (!ui.start({&window, window.channelHub()})) {
    qCritical("the user interface did not start");
    return 1;
  }

  // For checks: KIV_SCREENSHOT=/path.png saves the window once its first
  // frame is on screen and KIV_SCREENSHOT_DELAY_MS more have passed, then quits.
  if (const QString path = qEnvironmentVariable("KIV_SCREENSHOT"); !path.isEmpty()) {
    const int delayMs = std::max(0, qEnvironmentVariableIntValue("KIV_SCREENSHOT_DELAY_MS"));
    kiv::host::saveScreenshotAfterFirstFrameAndQuit(&window, path,
                                                    std::chrono::milliseconds(delayMs));
  }
  return QApplication::exec();
}
