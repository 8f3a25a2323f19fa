// The engine channel: which "start" arguments reach the engine and how,
// when the engine runs relative to the answer, and the other methods.
#include "host/s5_proxy_plugin.h"
#include "host/linked_engine.h"
#include "host/support/channel_call.h"
#include "host/support/recording_engine.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVariantMap>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

namespace {

using kiv::channels::ChannelHub;
using kiv::host::EngineStartArguments;
using kiv::host::S5ProxyPlugin;
using kiv::test::callAndWait;
using kiv::test::RecordingEngine;

// Drives the plugin through a ChannelHub and compares two things: the reply a caller gets and the
// calls that reach the engine. The plugin tests build a Fixture around a RecordingEngine, invoke a
// method and let the Qt event loop deliver the answer. Engine calls run off the UI thread, so a
// test queues a later close as a barrier, or waits on the call count, before it reads them. The
// last two tests put LinkedEngine over plain functions; these note what they receive in the global
// seen, which must be reset before use.
const QString kChannel = QString::fromLatin1(S5ProxyPlugin::kChannel);

// The numbers are text as well, because the plugin refuses a port sent as a number (see
// number_not_text). All ten keys are required, so a case starts from this complete map and spoils
// a single entry.
QVariantMap validStart() {
  return {
      {"username", "alice"},       {"password", "s3cret-pass"}, {"uuid", "device-1"},
      {"startPort", "50000"},      {"portNum", "10"},           {"apiPort", "10456"},
      {"innerIp", "192.168.1.20"}, {"effectiveTime", "86400"},  {"userBalanceIpT", "250"},
      {"udpPort", "10003"},
  };
}

// A plugin on a hub, with a recording engine.
struct Fixture {
  // Members are destroyed in reverse order, so the plugin goes first, while the hub it is
  // registered on still exists. The engine is shared, which lets a test read its calls after the
  // plugin is gone.
  std::shared_ptr<RecordingEngine> engine = std::make_shared<RecordingEngine>();
  ChannelHub hub;
  std::unique_ptr<S5ProxyPlugin> plugin;

  // The width source matters to the "screen" method alone; tests of that method pass a fixed
  // number so that the result does not depend on the display of the machine.
  explicit Fixture(S5ProxyPlugin::ScreenWidthSource width = &S5ProxyPlugin::mainScreenVisibleWidth)
      : plugin(std::make_unique<S5ProxyPlugin>(engine, std::move(width))) {
    plugin->registerOn(hub);
  }

  // Every engine call queued so far has run once a later "close" has.
  std::vector<RecordingEngine::Call> callsBeforeBarrier() {
    // Taken before the close is queued. An accepted start is answered after its engine call, so
    // the count goes from 1 to 2 here; after a refusal it goes from 0 to 1.
    const std::size_t before = engine->callCount();
    callAndWait(hub, kChannel, "close");
    // The answer to "close" is not taken as proof that the engine has run it, so the recorded
    // count is waited for as well.
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine->callCount() > before; }, 10000));
    auto calls = engine->calls();
    calls.pop_back();  // the barrier itself
    return calls;
  }
};

struct StartCase {
  // Becomes part of the test name, so it must be unique in the table and hold just letters, digits
  // and underscores.
  std::string name;
  std::function<void(QVariantMap&)> change;
  bool accepted;
  // May stay empty: an empty std::function tests as false and is skipped. Refused cases have no
  // engine arguments to look at and leave it out.
  std::function<void(const EngineStartArguments&)> check = {};
};

// GoogleTest prints the parameter through this operator when a case fails; without it the output
// would be a dump of raw bytes.
std::ostream& operator<<(std::ostream& out, const StartCase& c) { return out << c.name; }

class StartArguments : public ::testing::TestWithParam<StartCase> {};

// The barrier runs in both branches. For a refusal an empty list then means that the engine was
// not called, not that its call was still on the way.
TEST_P(StartArguments, AreCheckedBeforeTheEngineSeesThem) {
  Fixture fixture;
  QVariantMap arguments = validStart();
  GetParam().change(arguments);

  const auto reply = callAndWait(fixture.hub, kChannel, "start", arguments);
  ASSERT_TRUE(reply.has_value());
  const auto calls = fixture.callsBeforeBarrier();

  if (GetParam().accepted) {
    EXPECT_FALSE(reply->isError) << reply->error.message.toStdString();
    // 40123 is the port RecordingEngine reports by default, so the value has travelled from the
    // engine's outcome into the reply map.
    EXPECT_EQ(reply->value.toMap().value("reportPort"), QVariant(40123));
    // Fatal on a mismatch, because the next lines index calls[0].
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].isInit);
    EXPECT_FALSE(calls[0].onUiThread);
    if (GetParam().check) GetParam().check(calls[0].arguments);
  } else {
    EXPECT_TRUE(reply->isError);
    EXPECT_EQ(reply->error.code, QString::fromLatin1(S5ProxyPlugin::kInvalidArgumentsCode));
    // The refusal names the key, never the value (the map holds the password).
    EXPECT_FALSE(reply->error.message.contains("s3cret-pass"));
    EXPECT_TRUE(calls.empty()) << "the engine was called for refused arguments";
  }
}

// The closure keeps the bare pointer to the key, not a copy of its text, so the key must outlive
// the table. String literals do.
auto set(const char* key, QVariant value) {
  return [key, value](QVariantMap& m) { m[key] = value; };
}
auto drop(const char* key) {
  return [key](QVariantMap& m) { m.remove(key); };
}

std::vector<StartCase> startCases() {
  // The cases fix the number format: text with at most one sign, then ASCII digits, within 64
  // signed bits. "007" is 7, while 9223372036854775808 is one above the maximum and refused.
  // startPort, portNum and apiPort must not be zero, which "+0" and "-0" cannot hide; udpPort may
  // be zero. uuid may be empty but not missing.
  std::vector<StartCase> cases = {
      {"valid", [](QVariantMap&) {}, true,
       [](const EngineStartArguments& a) {
         EXPECT_EQ(a.username, "alice");
         EXPECT_EQ(a.password, "s3cret-pass");
         EXPECT_EQ(a.uuid, "device-1");
         EXPECT_EQ(a.innerIp, "192.168.1.20");
         EXPECT_EQ(a.startPort, 50000);
         EXPECT_EQ(a.portNum, 10);
         EXPECT_EQ(a.apiPort, 10456);
         EXPECT_EQ(a.effectiveTime, 86400);
         EXPECT_EQ(a.userBalanceIpT, 250);
         EXPECT_EQ(a.udpPort, 10003);
       }},
      {"plus_sign", set("startPort", "+5"), true,
       [](const EngineStartArguments& a) { EXPECT_EQ(a.startPort, 5); }},
      {"minus_sign", set("effectiveTime", "-3600"), true,
       [](const EngineStartArguments& a) { EXPECT_EQ(a.effectiveTime, -3600); }},
      {"leading_zeros", set("portNum", "007"), true,
       [](const EngineStartArguments& a) { EXPECT_EQ(a.portNum, 7); }},
      {"int64_max", set("userBalanceIpT", "9223372036854775807"), true,
       [](const EngineStartArguments& a) { EXPECT_EQ(a.userBalanceIpT, INT64_MAX); }},
      {"int64_min", set("userBalanceIpT", "-9223372036854775808"), true,
       [](const EngineStartArguments& a) { EXPECT_EQ(a.userBalanceIpT, INT64_MIN); }},
      {"udp_port_zero", set("udpPort", "0"), true,
       [](const EngineStartArguments& a) { EXPECT_EQ(a.udpPort, 0); }},
      {"empty_uuid", set("uuid", ""), true,
       [](const EngineStartArguments& a) { EXPECT_TRUE(a.uuid.isEmpty()); }},
      {"extra_key_ignored", set("other", "x"), true},
      {"non_ascii_user_name", set("username", QString::fromUtf8("Jörg用户")), true,
       [](const EngineStartArguments& a) {
         EXPECT_EQ(a.username, QByteArray("J\xc3\xb6rg\xe7\x94\xa8\xe6\x88\xb7"));
         // Counted in UTF-8 bytes, not characters: J, r and g take one each, ö takes two and the
         // two Chinese characters three each, 3 + 2 + 6 = 11.
         EXPECT_EQ(a.username.size(), 11);
       }},
      {"empty_number", set("apiPort", ""), false},
      {"trailing_blank", set("portNum", "10 "), false},
      {"leading_blank", set("portNum", " 10"), false},
      {"sign_only", set("startPort", "+"), false},
      {"two_signs", set("startPort", "+-5"), false},
      {"decimal_point", set("effectiveTime", "1.5"), false},
      {"hexadecimal", set("udpPort", "0x10"), false},
      {"non_ascii_digits", set("portNum", QString::fromUtf8("١٠")), false},
      {"int64_overflow", set("userBalanceIpT", "9223372036854775808"), false},
      {"number_not_text", set("startPort", 50000), false},
      {"empty_username", set("username", ""), false},
      {"empty_password", set("password", ""), false},
      {"start_port_zero", set("startPort", "0"), false},
      {"port_num_zero", set("portNum", "+0"), false},
      {"api_port_zero", set("apiPort", "-0"), false},
  };
  // One refused case per key. The loop variable is a pointer to a literal, so the closure made by
  // drop stays valid after the loop.
  for (const char* key : {"username", "password", "uuid", "startPort", "portNum", "apiPort",
                          "innerIp", "effectiveTime", "userBalanceIpT", "udpPort"}) {
    cases.push_back({std::string("missing_") + key, drop(key), false});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, StartArguments, ::testing::ValuesIn(startCases()),
                         [](const auto& info) { return info.param.name; });

// A list holding a plausible user name must be refused as a whole, before any key is looked up.
TEST(S5ProxyPlugin, StartThatIsNotAMapIsRefused) {
  Fixture fixture;
  const auto reply = callAndWait(fixture.hub, kChannel, "start", QStringList{"alice"});
  ASSERT_TRUE(reply.has_value());
  EXPECT_TRUE(reply->isError);
  EXPECT_TRUE(fixture.callsBeforeBarrier().empty());
}

// Holding the engine at its entry separates "the start was queued" from "the start has ended", and
// the answer may come just after the second.
TEST(S5ProxyPlugin, StartIsAnsweredOnceTheEngineStartHasEnded) {
  Fixture fixture;
  fixture.engine->hold();
  std::optional<kiv::channels::ChannelReply> reply;
  fixture.hub.invoke(kChannel, "start", validStart(),
                     [&reply](const kiv::channels::ChannelReply& answer) { reply = answer; });
  // From here on the engine call is known to be in progress on its own thread.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.engine->waiting() == 1; }, 10000));
  // Keeps the event loop running for 50 ms, so that an answer sent too early would be delivered
  // and seen by the next line.
  QTest::qWait(50);
  EXPECT_FALSE(reply.has_value()) << "answered before the engine said how its start ended";

  fixture.engine->release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return reply.has_value(); }, 10000));
  EXPECT_FALSE(reply->isError);
  EXPECT_EQ(reply->value.toMap().value("reportPort"), QVariant(40123));
  EXPECT_FALSE(fixture.engine->calls()[0].onUiThread);
}

// The engine's text must come through unchanged as the error message, under a code of its own that
// differs from the one for bad arguments.
TEST(S5ProxyPlugin, AStartThatDoesNotServeIsAnsweredWithTheEnginesReason) {
  Fixture fixture;
  fixture.engine->setOutcome(
      {.serving = false, .reason = "listen tcp 127.0.0.1:10456: address already in use"});
  const auto reply = callAndWait(fixture.hub, kChannel, "start", validStart());
  ASSERT_TRUE(reply.has_value());
  EXPECT_TRUE(reply->isError);
  EXPECT_EQ(reply->error.code, QString::fromLatin1(S5ProxyPlugin::kEngineNotStartedCode));
  EXPECT_EQ(reply->error.message, "listen tcp 127.0.0.1:10456: address already in use");
}

TEST(S5ProxyPlugin, StartAndCloseReachTheEngineInOrderOffTheUiThread) {
  Fixture fixture;
  // Held, so that all four are queued behind each other before any runs.
  fixture.engine->hold();
  QVariantMap second = validStart();
  // The two starts differ in the user name alone, which tells them apart in the recorded order.
  second["username"] = "bob";
  int answered = 0;
  for (const auto& [method, arguments] : std::vector<std::pair<QString, QVariant>>{
           {"start", validStart()}, {"close", {}}, {"start", second}, {"close", {}}}) {
    fixture.hub.invoke(kChannel, method, arguments, [&answered](const auto& reply) {
      EXPECT_FALSE(reply.isError);
      ++answered;
    });
  }
  fixture.engine->release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.engine->callCount() == 4; }, 10000));
  // Answers are waited for separately from engine calls: they come through the event loop and may
  // trail the fourth recorded call.
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered == 4; }, 10000));

  const auto calls = fixture.engine->calls();
  EXPECT_TRUE(calls[0].isInit);
  EXPECT_EQ(calls[0].arguments.username, "alice");
  EXPECT_FALSE(calls[1].isInit);
  EXPECT_TRUE(calls[2].isInit);
  EXPECT_EQ(calls[2].arguments.username, "bob");
  EXPECT_FALSE(calls[3].isInit);
  for (const auto& call : calls) EXPECT_FALSE(call.onUiThread);
}

TEST(S5ProxyPlugin, DestructionWaitsForQueuedEngineCalls) {
  Fixture fixture;
  callAndWait(fixture.hub, kChannel, "start", validStart());
  callAndWait(fixture.hub, kChannel, "close");
  // The count is read right after this without waiting, so the destructor itself has to finish the
  // queued close before it returns.
  fixture.plugin.reset();
  EXPECT_EQ(fixture.engine->callCount(), 2u);
  EXPECT_FALSE(fixture.hub.hasHandler(kChannel));
}

TEST(S5ProxyPlugin, ScreenAnswersTheWidthFormattedWithPercentF) {
  for (const double width : {1920.0, 1366.0, 2560.5}) {
    Fixture fixture([width] { return width; });
    const auto reply = callAndWait(fixture.hub, kChannel, "screen");
    ASSERT_TRUE(reply.has_value());
    // "%f" gives six decimals, so 2560.5 becomes "2560.500000".
    EXPECT_EQ(reply->value.toString(), QString::asprintf("%f", width));
  }
  Fixture fixture([] { return 1920.0; });
  // A literal pins the format down without relying on asprintf for the expected text.
  EXPECT_EQ(callAndWait(fixture.hub, kChannel, "screen")->value.toString(), "1920.000000");
}

TEST(S5ProxyPlugin, OtherMethodsAreAnsweredWithTheEmptyText) {
  Fixture fixture;
  const auto reply = callAndWait(fixture.hub, kChannel, "restart", validStart());
  ASSERT_TRUE(reply.has_value());
  EXPECT_FALSE(reply->isError);
  // An invalid QVariant would not compare equal: the answer has to be a text that happens to be
  // empty.
  EXPECT_EQ(reply->value, QVariant(QStringLiteral("")));
  EXPECT_TRUE(fixture.callsBeforeBarrier().empty());
}

// What crosses into the engine's exported functions.
struct SeenInit {
  std::string username, password, uuid, innerIp, overrideHost;
  // keepPort and overridePort are expected to arrive as 0, so they start at -1; otherwise a call
  // that did not happen would look right.
  std::int64_t usernameLength = -1, startPort = 0, portNum = 0, apiPort = 0, keepPort = -1,
               udpPort = 0, overridePort = -1, userBalanceIpT = 0, effectiveTime = 0;
  int resets = 0;
};
// Global because LinkedEngine takes plain function pointers, which cannot carry captured state.
SeenInit seen;

// Eighteen positional arguments, most of them of the same integer type, so the compiler would not
// notice two that are swapped. Each text comes as a pointer with a byte length and is copied
// during the call.
void recordInit(const char* username, std::int64_t usernameLength, const char* password,
                std::int64_t passwordLength, const char* uuid, std::int64_t uuidLength,
                std::int64_t startPort, std::int64_t portNum, std::int64_t apiPort,
                std::int64_t keepPort, const char* innerIp, std::int64_t innerIpLength,
                std::int64_t udpPort, const char* overrideHost, std::int64_t overrideHostLength,
                std::int64_t overridePort, std::int64_t userBalanceIpT,
                std::int64_t effectiveTime) {
  seen.username.assign(username, usernameLength);
  seen.usernameLength = usernameLength;
  seen.password.assign(password, passwordLength);
  seen.uuid.assign(uuid, uuidLength);
  seen.innerIp.assign(innerIp, innerIpLength);
  seen.overrideHost.assign(overrideHost, overrideHostLength);
  seen.startPort = startPort;
  seen.portNum = portNum;
  seen.apiPort = apiPort;
  seen.keepPort = keepPort;
  seen.udpPort = udpPort;
  seen.overridePort = overridePort;
  seen.userBalanceIpT = userBalanceIpT;
  seen.effectiveTime = effectiveTime;
}
void recordReset() { ++seen.resets; }
// Returns 1 for serving. Port 40999 differs from RecordingEngine's 40123, so the reply shows which
// engine supplied it.
std::int64_t servingOutcome(char*, std::int64_t, std::int64_t* reasonLength,
                            std::int64_t* reportPort) {
  *reasonLength = 0;
  *reportPort = 40999;
  return 1;
}

TEST(LinkedEngine, PassesEveryValueInItsPlaceWithUtf8ByteLengths) {
  seen = {};
  auto engine =
      std::make_shared<kiv::host::LinkedEngine>(&recordInit, &servingOutcome, &recordReset);
  ChannelHub hub;
  S5ProxyPlugin plugin(engine);
  plugin.registerOn(hub);
  QVariantMap arguments = validStart();
  arguments["username"] = QString::fromUtf8("Jörg用户");

  // Capturing starts before the start call, since the engine wrapper prints while it runs, and
  // ends after the reset has been counted.
  testing::internal::CaptureStdout();
  const auto started = callAndWait(hub, kChannel, "start", arguments);
  ASSERT_FALSE(started->isError);
  EXPECT_EQ(started->value.toMap().value("reportPort"), QVariant(40999));
  callAndWait(hub, kChannel, "close");
  ASSERT_TRUE(QTest::qWaitFor([] { return seen.resets == 1; }, 10000));
  const std::string printed = testing::internal::GetCapturedStdout();

  EXPECT_EQ(seen.username, "J\xc3\xb6rg\xe7\x94\xa8\xe6\x88\xb7");
  EXPECT_EQ(seen.usernameLength, 11);
  EXPECT_EQ(seen.password, "s3cret-pass");
  EXPECT_EQ(seen.uuid, "device-1");
  EXPECT_EQ(seen.innerIp, "192.168.1.20");
  EXPECT_EQ(seen.startPort, 50000);
  EXPECT_EQ(seen.portNum, 10);
  EXPECT_EQ(seen.apiPort, 10456);
  // No key of the start arguments feeds keepPort, overrideHost or overridePort; they cross as 0,
  // an empty text and 0.
  EXPECT_EQ(seen.keepPort, 0);
  EXPECT_EQ(seen.udpPort, 10003);
  EXPECT_EQ(seen.overrideHost, "");
  EXPECT_EQ(seen.overridePort, 0);
  EXPECT_EQ(seen.userBalanceIpT, 250);
  EXPECT_EQ(seen.effectiveTime, 86400);

  EXPECT_NE(printed.find("----------------------------startProxy----------------------------\n"),
            std::string::npos);
  EXPECT_EQ(printed.find("s3cret-pass"), std::string::npos) << "the password was printed";
}

// A reason longer than the host's buffer is cut, not overrun.
std::int64_t longReason(char* reason, std::int64_t capacity, std::int64_t* reasonLength,
                        std::int64_t* reportPort) {
  const std::string text(2000, 'x');
  // Writes no more than the capacity but still reports a length of 2000, so the host must limit
  // the length itself when it reads the buffer.
  std::memcpy(reason, text.data(), static_cast<std::size_t>(std::min<std::int64_t>(capacity, 2000)));
  *reasonLength = 2000;
  *reportPort = 0;
  return 0;
}

TEST(LinkedEngine, AStartThatDoesNotServeCarriesItsReasonCut) {
  kiv::host::LinkedEngine engine(&recordInit, &longReason, &recordReset);
  kiv::host::EngineStartArguments arguments;
  arguments.username = "alice";
  const kiv::host::EngineStartOutcome outcome = engine.init(arguments);
  EXPECT_FALSE(outcome.serving);
  // Of the 2000 characters reported, 512 survive. A host that trusted the reported length would
  // read past its buffer.
  EXPECT_EQ(outcome.reason, QString(512, 'x'));
}

}  // namespace
