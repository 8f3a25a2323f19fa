// The user interface's side of the channel "s5_proxy_plugin": what "start"
// and "close" carry, and how the host's answers reach the caller.
#include <gtest/gtest.h>

#include <QTest>
#include <QVariantMap>

#include <optional>

#include "channels/channel_hub.h"
#include "plugin/s5_proxy_plugin.h"
#include "support/qstring_printer.h"

namespace kiv::ui {
namespace {

using channels::ChannelError;
using channels::ChannelReply;

// Plays the host's part on a real ChannelHub. The handler keeps what was sent and replies with
// answer_, so a test sets answer_ first, then makes its call, then looks at the recorded method
// and arguments.
class EngineChannelClient : public ::testing::Test {
 protected:
  void SetUp() override {
    hub_.setHandler("s5_proxy_plugin", [this](const QString& method, const QVariant& arguments,
                                              channels::ReplyCallback reply) {
      methods_.append(method);
      // Keeps the latest call's arguments only, while methods_ collects the names of all calls.
      arguments_ = arguments;
      reply(answer_);
    });
  }

  // Runs a call and waits for its `done`.
  template <typename Call>
  std::optional<ChannelError> run(Call call) {
    // A separate flag is needed because success is reported as an empty error, which looks the
    // same as no report yet.
    bool finished = false;
    std::optional<ChannelError> error;
    call([&](const std::optional<ChannelError>& e) {
      error = e;
      finished = true;
    });
    // A non-fatal check, since this function has to return a value even after a timeout.
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
    return error;
  }
  // Starts and waits for the answer.
  EngineStartAnswer start(const S5ProxyPlugin& plugin) {
    std::optional<EngineStartAnswer> answer;
    plugin.startProxy(values(), [&](const EngineStartAnswer& a) { answer = a; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    // After a timeout a default answer is returned, so the caller can go on; the failed wait has
    // already been recorded.
    return answer.value_or(EngineStartAnswer{});
  }

  // Each field has a different value, so two that were swapped on the way would show. The password
  // has a letter outside ASCII to check that it arrives intact.
  static ProxyStartValues values() {
    return ProxyStartValues{.effectiveTime = 86400,
                            .innerIp = "192.168.1.20",
                            .password = "pässword",
                            .portNum = 10,
                            .startPort = 50000,
                            .userBalanceIpT = 37,
                            .username = "alice@example.com",
                            .uuid = "device-1"};
  }

  channels::ChannelHub hub_;
  // Built without ports, so it uses its defaults, which the first test expects to be 10456 and
  // 10003.
  S5ProxyPlugin plugin_{&hub_};
  ChannelReply answer_ = ChannelReply::success(QStringLiteral(""));
  QStringList methods_;
  QVariant arguments_;
};

// Eight texts come from the start values and two, apiPort and udpPort, from the plugin itself.
TEST_F(EngineChannelClient, StartSendsTenTexts) {
  const EngineStartAnswer answer = start(plugin_);
  EXPECT_FALSE(answer.error.has_value());
  EXPECT_EQ(methods_, QStringList{"start"});
  const QVariantMap expected{{"username", "alice@example.com"},
                             {"password", "pässword"},
                             {"uuid", "device-1"},
                             {"startPort", "50000"},
                             {"portNum", "10"},
                             {"apiPort", "10456"},
                             {"innerIp", "192.168.1.20"},
                             {"effectiveTime", "86400"},
                             {"userBalanceIpT", "37"},
                             {"udpPort", "10003"}};
  EXPECT_EQ(arguments_.toMap(), expected);
  // Checks the type apart from the content: a number such as 86400 has to travel as the text
  // "86400", not as an integer.
  for (const auto& value : arguments_.toMap()) {
    EXPECT_EQ(value.typeId(), QMetaType::QString);
  }
}

TEST_F(EngineChannelClient, PortsCanBeChosen) {
  // Uses the fixture's hub, so the same handler records the call.
  const S5ProxyPlugin plugin(&hub_, {.apiPort = 21456, .udpPort = 21003});
  start(plugin);
  EXPECT_EQ(arguments_.toMap().value("apiPort"), "21456");
  EXPECT_EQ(arguments_.toMap().value("udpPort"), "21003");
}

TEST_F(EngineChannelClient, AnErrorAnswerReachesTheCaller) {
  answer_ = ChannelReply::failure("INVALID_ARGUMENTS", "portNum is not a number");
  const auto error = start(plugin_).error;
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code, "INVALID_ARGUMENTS");
  EXPECT_EQ(error->message, "portNum is not a number");
}

TEST_F(EngineChannelClient, AServingStartTellsWhereTheReportsComeFrom) {
  // Here the success carries a map with a number in it. The other tests reply with an empty text,
  // which must also count as success.
  answer_ = ChannelReply::success(QVariantMap{{"reportPort", 40123}});
  const EngineStartAnswer answer = start(plugin_);
  EXPECT_FALSE(answer.error.has_value());
  EXPECT_EQ(answer.reportPort, 40123);
}

TEST_F(EngineChannelClient, CloseIsCalledAndAnswered) {
  const auto error = run([&](auto done) { plugin_.closeProxy(done); });
  EXPECT_FALSE(error.has_value());
  EXPECT_EQ(methods_, QStringList{"close"});
}

TEST_F(EngineChannelClient, WithoutAHostTheCallFailsLater) {
  // A null hub means there is nobody to call, yet the caller must still get an answer.
  const S5ProxyPlugin hostless(nullptr);
  bool answeredInside = false;
  bool finished = false;
  std::optional<ChannelError> error;
  hostless.startProxy(values(), [&](const EngineStartAnswer& answer) {
    error = answer.error;
    finished = true;
  });
  // Copied right after the call returns and before the event loop runs, so it is true only if the
  // callback ran inside startProxy. Callers can thus finish their own setup before a failure
  // reaches them.
  answeredInside = finished;
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
  EXPECT_FALSE(answeredInside);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code, "NO_HOST");
}

}  // namespace
}  // namespace kiv::ui
