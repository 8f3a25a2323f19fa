// The program's log file: appended to across starts, owner-only, and kept
// within its bound by starting anew, with the previous file kept beside it.
#include "host/log_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <string>

namespace {

using kiv::host::LogFile;

std::string logContent(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

mode_t permissionsOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

TEST(LogFile, IsOwnerOnlyAndAppendedToAcrossStarts) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString() + "/state/KIVProxy";
  {
    LogFile log(folder, "KIV_S5_Proxy.log", 1000);
    ASSERT_TRUE(log.isOpen());
    log.write("first run");
  }
  LogFile log(folder, "KIV_S5_Proxy.log", 1000);
  log.write("second run");
  EXPECT_EQ(logContent(log.path()), "first run\nsecond run\n");
  EXPECT_EQ(permissionsOf(log.path()), 0600u);
  EXPECT_EQ(permissionsOf(folder), 0700u);
}

TEST(LogFile, BeginsAnewAtItsBoundAndKeepsThePreviousFile) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  LogFile log(folder, "KIV_S5_Proxy.log", 30);
  // Ten bytes a line with its line feed.
  for (char c : std::string("abcdefg")) log.write(std::string(9, c));
  // Three lines a file: a, b, c went to the first, d, e, f to the second,
  // and g begins the third; the first is gone.
  EXPECT_EQ(logContent(log.path()), std::string(9, 'g') + "\n");
  EXPECT_EQ(logContent(log.path() + ".1"),
            std::string(9, 'd') + "\n" + std::string(9, 'e') + "\n" + std::string(9, 'f') + "\n");
  EXPECT_EQ(permissionsOf(log.path()), 0600u);
}

TEST(LogFile, ALinkInItsPlaceIsNotFollowed) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  const std::string elsewhere = folder + "/someone-elses";
  QFile(QString::fromStdString(elsewhere)).open(QIODevice::WriteOnly);
  ASSERT_EQ(::symlink(elsewhere.c_str(), (folder + "/KIV_S5_Proxy.log").c_str()), 0);
  LogFile log(folder, "KIV_S5_Proxy.log", 1000);
  EXPECT_FALSE(log.isOpen());
  log.write("secret");
  EXPECT_EQ(logContent(elsewhere), "");
}

}  // namespace
