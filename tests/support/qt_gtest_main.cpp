// Runs GoogleTest inside a QApplication (a QGuiApplication for tests without
// widgets, built with KIV_TEST_WITHOUT_WIDGETS) on the offscreen platform, with
// fresh configuration, cache and home folders, so that no test sees stored
// settings of another test and nothing a test does (autostart entries,
// settings) reaches the user's own.
#include "support/source_file_selection.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#ifdef KIV_TEST_WITHOUT_WIDGETS
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif

#include <cstdlib>

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QTemporaryDir home;
  home.setAutoRemove(true);
  const QByteArray root = home.path().toUtf8();
  ::setenv("HOME", root.constData(), 1);
  ::setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
  ::setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
  ::setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
  TestApplication app(argc, argv);
  TestApplication::setOrganizationName("KIVProxyTest");
  TestApplication::setApplicationName("KIV_S5_Proxy_Test");
  ::testing::InitGoogleTest(&argc, argv);
  if (!kiv::test::selectCasesOfSourceFile(argc, argv)) {
    return 1;
  }
  return RUN_ALL_TESTS();
}
