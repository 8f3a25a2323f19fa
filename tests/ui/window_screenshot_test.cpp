// The whole window as a customer first sees it, signed out and signed in, in
// both themes: 1200 x 720, drawn (not one colour), and different between the
// themes. The pictures are saved under KIV_SHOT_DIR when it is set.
#include <QImage>

#include "host/first_frame_screenshot.h"
#include "support/root_page_fixture.h"

namespace kiv::ui {
namespace {

class WindowScreenshots : public RootPageTest, public ::testing::WithParamInterface<bool> {
 protected:
  QImage shot(const char* name) {
    QTest::qWait(100);  // the pictures of the frame arrive from the stand-in
    const QImage image = root_->grab().toImage();
    if (const QString folder = qEnvironmentVariable("KIV_SHOT_DIR"); !folder.isEmpty()) {
      image.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
    return image;
  }
};

TEST_P(WindowScreenshots, AreDrawnInBothThemes) {
  const bool signedIn = GetParam();
  start(signedIn);
  const QImage light = shot(signedIn ? "signed-in-light" : "signed-out-light");
  c_->isDark = true;
  const QImage dark = shot(signedIn ? "signed-in-dark" : "signed-out-dark");
  for (const QImage* image : {&light, &dark}) {
    EXPECT_EQ(image->size(), QSize(1200, 720));
    EXPECT_FALSE(host::isMostlyOneColour(*image));
  }
  EXPECT_NE(light, dark);
}

INSTANTIATE_TEST_SUITE_P(Window, WindowScreenshots, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SignedIn" : "SignedOut"; });

}  // namespace
}  // namespace kiv::ui
