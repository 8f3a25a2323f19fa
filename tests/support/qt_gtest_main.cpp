// Runs GoogleTest inside a QApplication on the offscreen platform, with
// fresh configuration, cache and home folders, so that no test sees stored
// settings of another test and nothing a test does (autostart entries,
// settings) reaches the user's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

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
  QApplication app(argc, argv);
  QApplication::setOrganizationName("KIVProxyTest");
  QApplication::setApplicationName("KIV_S5_Proxy_Test");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
