// The main window as the program builds it, before the user interface.
#include "host/main_host_window.h"
#include "host/support/channel_call.h"
#include "host/support/recording_engine.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

namespace {

using kiv::host::MainHostWindow;
using kiv::host::S5OpenFilePlugin;
using kiv::host::S5ProxyPlugin;

// The window gets a RecordingEngine in place of the linked one, and its own hub is then asked for
// both channel names and for the "screen" answer.
TEST(MainHostWindow, Is1200By720WithBothChannelsRegistered) {
  ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
  MainHostWindow window({std::make_shared<kiv::test::RecordingEngine>()});
  EXPECT_EQ(window.size(), QSize(1200, 720));
  EXPECT_TRUE(window.channelHub()->hasHandler(S5ProxyPlugin::kChannel));
  EXPECT_TRUE(window.channelHub()->hasHandler(S5OpenFilePlugin::kChannel));
}

TEST(MainHostWindow, ScreenAnswersThePrimaryScreensVisibleWidth) {
  MainHostWindow window({std::make_shared<kiv::test::RecordingEngine>()});
  const auto reply =
      kiv::test::callAndWait(*window.channelHub(), S5ProxyPlugin::kChannel, "screen");
  ASSERT_TRUE(reply.has_value());
  const int width = QGuiApplication::primaryScreen()->availableGeometry().width();
  // The width travels as text in the "%f" form, with six decimals: 1920 becomes "1920.000000". It
  // is the available width, which can be less than the whole screen's where panels take room.
  EXPECT_EQ(reply->value.toString(), QString::asprintf("%f", double(width)));
}

}  // namespace
