// The built program as a process: it loads its user interface, shows its
// window and, with KIV_SCREENSHOT set, saves the first frame and exits.
#include "support/process.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

namespace {

TEST(Program, SavesA1200By720ScreenshotOfItsFirstFrameAndExits) {
  QTemporaryDir home;
  const std::string root = home.path().toStdString();
  const std::string shot = root + "/first-frame.png";

  const auto result = kiv::test::runProcess(
      {kiv::test::binPath("KIV_S5_Proxy")}, std::chrono::seconds(60), {},
      {"QT_QPA_PLATFORM=offscreen", "KIV_SCREENSHOT=" + shot, "HOME=" + root,
       "XDG_CONFIG_HOME=" + root + "/config", "XDG_CACHE_HOME=" + root + "/cache",
       "XDG_DATA_HOME=" + root + "/data"});

  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const QImage image(QString::fromStdString(shot), "PNG");
  ASSERT_FALSE(image.isNull()) << "no PNG at " << shot;
  EXPECT_EQ(image.size(), QSize(1200, 720));
}

}  // namespace
