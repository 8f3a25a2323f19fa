// The main window's size, minimum and maximise toggle, headless.
#include "widget/window_utils.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

using kiv::ui::WindowUtil;

TEST(WindowUtil, SetWindowSizeGivesA1200By720WindowThatCannotShrinkAndShowsIt) {
  QMainWindow window;
  // A start size other than 1200 x 720 makes sure the size checked below comes from setWindowSize.
  window.resize(400, 300);
  WindowUtil::ensureInitialized(&window);
  WindowUtil::setWindowSize();
  EXPECT_EQ(window.size(), QSize(1200, 720));
  EXPECT_EQ(window.minimumSize(), QSize(1200, 720));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, 10000));

  // Qt raises a requested size to the minimum, so asking for 800 x 600 leaves 1200 x 720.
  window.resize(800, 600);
  EXPECT_EQ(window.size(), QSize(1200, 720));
}

TEST(WindowUtil, MaximiseTwiceReturnsToTheFormerSizeWithTheFlagOff) {
  QMainWindow window;
  WindowUtil::ensureInitialized(&window);
  WindowUtil::setWindowSize();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, 10000));
  const QSize before = window.size();

  // This object is given no window: it acts on the one registered through the static
  // ensureInitialized call, which must therefore come first.
  WindowUtil util;
  QSignalSpy changed(&util, &WindowUtil::isWindowMaximizedChanged);
  EXPECT_FALSE(util.isWindowMaximized());
  util.windowMaximize();
  EXPECT_TRUE(util.isWindowMaximized());
  EXPECT_TRUE(window.isMaximized());
  util.windowMaximize();
  EXPECT_FALSE(util.isWindowMaximized());
  EXPECT_FALSE(window.isMaximized());
  // The restored size can arrive with later window events, so it is waited for, while the flag is
  // checked at once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.size() == before; }, 10000));
  EXPECT_EQ(changed.count(), 2);
}

}  // namespace
