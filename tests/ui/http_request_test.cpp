// The request layer against the stand-in provider on loopback: the headers
// and form the server receives, every HTTP status as an answer, refused and
// never-completing connections, and the way around any proxy.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "common/macro.h"
#include "http/http_exception.h"
#include "http/http_request.h"
#include "http/request.h"
#include "support/debug_capture.h"
#include "support/full_backlog_listener.h"
#include "support/ports.h"
#include "support/qstring_printer.h"
#include "support/standin_provider.h"
#include "support/test_services.h"
#include "utils/local_storage.h"
#include "utils/public_methods.h"

namespace kiv::ui {
namespace {

using namespace std::chrono_literals;
using standin::HttpReply;
using test::waitUntil;

// The reply is taken by value so that it lives in the coroutine's own frame; a reference to the
// caller's temporary could dangle by the time the coroutine runs.
standin::awaitable<HttpReply> answerWith(HttpReply reply) { co_return reply; }

// Answers the form it received as the envelope's data.
HttpReply echo(const standin::HttpRequest& request) {
  // An ordered object keeps the fields in the order received, which lets a test compare the dumped
  // text. Form values carry no type, so a number sent as 7 comes back as the string "7".
  nlohmann::ordered_json form = nlohmann::ordered_json::object();
  for (const auto& [name, value] : request.form) form[name] = value;
  return HttpReply::json({{"code", 0}, {"msg", "ok"}, {"data", form}});
}

// The fixture hands this to the provider it starts for each test. Every route gives one fixed kind
// of answer, so a test picks the answer by its path, and the last part of that path is what the
// overlay shows between dashes.
void addScriptedRoutes(standin::Standin& s) {
  auto& routes = s.accountRoutes();
  routes.add("POST", "/test/echo",
             [](const standin::HttpRequest& request) { return answerWith(echo(request)); });
  // The request log masks the session token; this route hands it back.
  routes.add("POST", "/test/session", [](const standin::HttpRequest& request) {
    return answerWith(HttpReply::json(
        {{"code", 0}, {"msg", "ok"}, {"data", {{"session-id", request.header("session-id")}}}}));
  });
  // Status and envelope disagree on purpose: a 500 around code 0 must count as a success. The
  // route after it pairs the same status with code 7, so only the envelope tells the two apart.
  routes.add("POST", "/test/status500", [](const standin::HttpRequest&) {
    return answerWith(HttpReply::json({{"code", 0}, {"msg", "ok"}, {"data", {{"n", 1}}}}, 500));
  });
  routes.add("POST", "/test/fail500", [](const standin::HttpRequest&) {
    return answerWith(HttpReply::json({{"code", 7}, {"msg", "busy"}, {"data", nullptr}}, 500));
  });
  // The body is a valid envelope but its type says text, so the lower layer must pass it on as a
  // string and leave the decoding to post().
  routes.add("POST", "/test/text", [](const standin::HttpRequest&) {
    HttpReply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = R"({"code":0,"msg":"OK","data":{"bind_port":50001}})";
    return answerWith(reply);
  });
  routes.add("POST", "/test/html", [](const standin::HttpRequest&) {
    HttpReply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = "<html>502 Bad Gateway</html>";
    return answerWith(reply);
  });
  // The data key is absent altogether, unlike in fail500, where it is present and null.
  routes.add("POST", "/test/nodata", [](const standin::HttpRequest&) {
    return answerWith(HttpReply::json({{"code", 0}, {"msg", "ok"}}));
  });
  routes.add("POST", "/test/empty404",
             [](const standin::HttpRequest&) { return answerWith(HttpReply::text("", 404)); });
}

class RequestLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The provider is started anew for each test and its log is then emptied, so that an entry
    // found later belongs to the test's own requests.
    provider_.emplace(test::StandinProvider::defaultOptions(), addScriptedRoutes);
    provider_->standin().requestLog().clear();
  }
  void TearDown() override { provider_.reset(); }

  HttpRequest& http() { return services_.http(); }
  LocalStorage& storage() { return services_.storage(); }

  QString base() const { return accountApiBaseUrl(); }

  // A missing entry is reported with EXPECT because the ASSERT macros return without a value and
  // so cannot be used in a function that returns one. The path is added to the message to show
  // which request never arrived.
  standin::LogEntry requestFor(const std::string& path) {
    auto entry = provider_->requestFor(path);
    EXPECT_TRUE(entry.has_value()) << path;
    return entry.value_or(standin::LogEntry::object());
  }

  // Posts and waits until success or fail ran.
  struct Outcome {
    // Being set means that the success callback ran, whatever the payload holds. An answer without
    // data therefore still counts as a success here.
    std::optional<Json> payload;
    std::optional<std::pair<int, QString>> failure;
  };
  Outcome post(const QString& path, const Json& form, const QString& baseUrl,
               bool isLoading = false, const SuccessCallback& read = {}, bool requireData = false) {
    Outcome outcome;
    bool finished = false;
    // The callbacks write to local variables by reference, so post() has to stay in its frame
    // until done has run. It runs after success and after failure alike, which is why it and not
    // either of them ends the wait.
    services_.request().post(path, form, baseUrl,
                             {.fail =
                                  [&](int code, const QString& message) {
                                    outcome.failure = std::make_pair(code, message);
                                    // The callbacks add to the same list in which the recorder
                                    // notes "loading" and "dismiss", so a test can compare the
                                    // order of all of them.
                                    effects_.events.append("fail");
                                  },
                              .isLoading = isLoading,
                              .success =
                                  [&](const Json& payload) {
                                    // The reader runs before anything is recorded. If it throws,
                                    // the payload stays empty and no "success" is noted, and the
                                    // test sees only the failure that the request layer makes of
                                    // the exception.
                                    if (read) read(payload);
                                    outcome.payload = payload;
                                    effects_.events.append("success");
                                  },
                              .done = [&](const PostResult&) { finished = true; },
                              .requireData = requireData});
    EXPECT_TRUE(waitUntil([&] { return finished; })) << path.toStdString();
    return outcome;
  }

  test::TestServices services_;
  // This refers into services_ and must therefore be declared after it.
  test::EffectsRecorder& effects_ = services_.effects;
  std::optional<test::StandinProvider> provider_;
};

// Our headers in the order the server received them.
std::vector<std::string> ourHeaderNames(const standin::LogEntry& entry) {
  // The list only serves as a filter, since the network library adds headers of its own. The names
  // come back in the order of the log entry, not of this list, so the tests check the order as
  // well.
  static const std::vector<std::string> ours = {"session-id", "platform", "language", "lang",
                                                "channel",    "uid",      "username", "union-id",
                                                "version",    "oem",      "timestamp"};
  std::vector<std::string> names;
  for (const auto& header : entry["headers"].items()) {
    if (std::find(ours.begin(), ours.end(), header.key()) != ours.end()) {
      names.push_back(header.key());
    }
  }
  return names;
}

TEST_F(RequestLayer, SignedOutTheServerGetsTheCommonHeadersAndTheFormAsSent) {
  // The values hold characters with a meaning of their own in a form: a plus sent as it is would
  // be read as a blank, and a bare ampersand would start a new field. The echo shows whether each
  // was encoded and decoded back unchanged.
  const Json form{
      {"sn", "a+b/c=="}, {"blank", "x y"}, {"amp", "a&b=c"}, {"utf", "Zürich"}, {"num", 7}};
  const auto outcome = post("/test/echo", form, base());
  ASSERT_TRUE(outcome.payload.has_value());
  EXPECT_EQ(model_json::dump(*outcome.payload),
            R"({"sn":"a+b/c==","blank":"x y","amp":"a&b=c","utf":"Zürich","num":"7"})");

  const auto entry = requestFor("/test/echo");
  EXPECT_EQ(entry["method"], "POST");
  // Signed out, the session-id, uid and username headers must be absent altogether, not sent
  // empty.
  EXPECT_EQ(ourHeaderNames(entry),
            (std::vector<std::string>{"platform", "language", "lang", "channel", "union-id",
                                      "version", "oem", "timestamp"}));
  const auto& headers = entry["headers"];
  EXPECT_EQ(headers["platform"], "mac");
  EXPECT_EQ(headers["language"], "en");
  EXPECT_EQ(headers["lang"], "en");
  EXPECT_EQ(headers["channel"], "normal");
  EXPECT_EQ(headers["oem"], "kivproxy");
  EXPECT_EQ(headers["version"], "100");
  // The id is asked for again after the request, so this also requires getUUID() to return the
  // same value on each call.
  EXPECT_EQ(headers["union-id"], getUUID(storage(), services_.device).toStdString());
  EXPECT_EQ(headers["Content-Type"], "application/x-www-form-urlencoded");
  const auto timestamp = std::stoll(headers["timestamp"].get<std::string>());
  // The header counts seconds; a value in milliseconds would miss by far more than the 60 seconds
  // allowed for a slow run.
  EXPECT_NEAR(static_cast<double>(timestamp),
              static_cast<double>(QDateTime::currentSecsSinceEpoch()), 60.0);
}

TEST_F(RequestLayer, SignedInALoopbackServerGetsTheSession) {
  LoginModel login;
  login.session_id = "token-42";
  LoginInfoModel info;
  info.username = "alice@example.com";
  login.info = info;
  // The login has to be stored before the request is posted, as that is where the session and the
  // user name in the headers come from.
  storage().saveLoginModel(login);

  const auto outcome = post("/test/session", Json::object(), base());
  ASSERT_TRUE(outcome.payload.has_value());
  EXPECT_EQ((*outcome.payload)["session-id"], "token-42");
  const auto entry = requestFor("/test/session");
  EXPECT_EQ(
      ourHeaderNames(entry),
      (std::vector<std::string>{"session-id", "platform", "language", "lang", "channel", "uid",
                                "username", "union-id", "version", "oem", "timestamp"}));
  // Both uid and username carry the user name of the login; there is no separate number for the
  // user.
  EXPECT_EQ(entry["headers"]["uid"], "alice@example.com");
  EXPECT_EQ(entry["headers"]["username"], "alice@example.com");
}

TEST_F(RequestLayer, EveryStatusWithAnEnvelopeIsAnAnswer) {
  const auto ok = post("/test/status500", Json::object(), base());
  ASSERT_TRUE(ok.payload.has_value());
  EXPECT_EQ(model_json::dump(*ok.payload), R"({"n":1})");
  EXPECT_FALSE(ok.failure.has_value());

  const auto failed = post("/test/fail500", Json::object(), base());
  ASSERT_TRUE(failed.failure.has_value());
  EXPECT_EQ(failed.failure->first, 7);
  EXPECT_EQ(failed.failure->second, "busy");
  // The overlay text is the server's message with the last part of the path between dashes below
  // it. The list holds this one entry only, so the earlier request with status 500 and code 0
  // showed nothing.
  EXPECT_EQ(effects_.errors, QStringList{"busy\n-fail500-"});
}

TEST_F(RequestLayer, AnswersAreJsonOrTextByTheirContentType) {
  std::optional<Json> jsonAnswer;
  std::optional<Json> textAnswer;
  std::optional<Json> emptyAnswer;
  // These calls go to the lower layer, beneath the envelope rules of post(). All three are under
  // way together, so each has its own variable and the wait ends only when all are filled.
  http().request("/test/echo", Json::object(), base(), {},
                 [&](const Json& answer) { jsonAnswer = answer; });
  http().request("/test/text", Json::object(), base(), {},
                 [&](const Json& answer) { textAnswer = answer; });
  http().request("/test/empty404", Json::object(), base(), {},
                 [&](const Json& answer) { emptyAnswer = answer; });
  ASSERT_TRUE(waitUntil([&] { return jsonAnswer && textAnswer && emptyAnswer; }));
  EXPECT_TRUE(jsonAnswer->is_object());
  EXPECT_TRUE(textAnswer->is_string());
  // An empty body arrives as an empty string, not as null and not as a failure, even with status
  // 404.
  EXPECT_EQ(*emptyAnswer, Json(""));

  // The engine answers its envelope as text/html; the envelope rules decode it.
  const auto decoded = post("/test/text", Json::object(), base());
  ASSERT_TRUE(decoded.payload.has_value());
  EXPECT_EQ((*decoded.payload)["bind_port"], 50001);
}

TEST_F(RequestLayer, LoadingIsHiddenBeforeTheCallbackRuns) {
  ASSERT_TRUE(post("/test/echo", Json::object(), base(), true).payload.has_value());
  // The loading sign must be gone before the caller's code runs; dismissed later, it could take
  // away something the callback has just shown.
  EXPECT_EQ(effects_.events, (QStringList{"loading", "dismiss", "success"}));
}

// An answer that can't be read is a failure of its own on every route:
// "Data parsing error" to the caller's failure path, and on the overlay
// unless the route's callers report failures themselves. Never silence.
TEST_F(RequestLayer, AnUnreadableAnswerIsAFailure) {
  // The echo of an empty form is an empty object, so this check for a list refuses it.
  const auto refuseShape = [](const Json& payload) {
    if (!payload.is_array()) throw AnswerFormatError("not a list");
  };
  const auto refuseRecord = [](const Json&) { throw ModelReadError("a required key is missing"); };
  const struct {
    const char* name;
    const char* path;
    SuccessCallback read;
    bool requireData;
    QString overlay;
  } cases[] = {
      {"not JSON", "/test/html", {}, false, "Data parsing error\n-html-"},
      {"a payload the call refuses", "/test/echo", refuseShape, false,
       "Data parsing error\n-echo-"},
      {"a record that does not read", "/test/echo", refuseRecord, false,
       "Data parsing error\n-echo-"},
      {"no data where data is required", "/test/nodata", {}, true, "Data parsing error\n-nodata-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one recorder, so the overlay texts of the case before must be cleared for
    // the comparison with a single entry to hold.
    effects_.errors.clear();
    const auto outcome = post(c.path, Json::object(), base(), false, c.read, c.requireData);
    ASSERT_TRUE(outcome.failure.has_value());
    EXPECT_EQ(outcome.failure->first, NetError::kUnreadable);
    EXPECT_EQ(outcome.failure->second, "Data parsing error");
    EXPECT_EQ(effects_.errors, QStringList{c.overlay});
  }
  // The same answer without the requirement is an answer without data.
  EXPECT_TRUE(post("/test/nodata", Json::object(), base()).payload.has_value());
}

TEST_F(RequestLayer, RefusedConnectionIsANetworkFailureAndShowsNothing) {
  // The port is free and nobody listens on it, so loopback refuses the connection at once and no
  // time limit is involved.
  const QString nobody = QStringLiteral("http://127.0.0.1:%1").arg(test::freeTcpPort());
  const auto outcome = post("/api/config", Json::object(), nobody, true);
  ASSERT_TRUE(outcome.failure.has_value());
  EXPECT_EQ(outcome.failure->first, 9999);
  EXPECT_EQ(outcome.failure->second, "Network exception, please check your network!");
  // The failure reaches the caller's callback only. The loading sign was asked for, though, and
  // must still be dismissed before that callback runs.
  EXPECT_TRUE(effects_.errors.isEmpty());
  EXPECT_EQ(effects_.events, (QStringList{"loading", "dismiss", "fail"}));
}

TEST_F(RequestLayer, ConnectThatNeverCompletesTimesOut) {
  // With its backlog full, the listener neither accepts nor refuses the connection, so only the
  // limit on connecting can end the attempt. That gives code 1004, where a refused connection
  // gives 9999.
  test::FullBacklogListener listener;
  http().setConnectTimeout(300ms);
  const auto outcome = post("/api/config", Json::object(),
                            QStringLiteral("http://127.0.0.1:%1").arg(listener.port()));
  ASSERT_TRUE(outcome.failure.has_value());
  EXPECT_EQ(outcome.failure->first, 1004);
  EXPECT_EQ(outcome.failure->second, "Connection timed out!");
  EXPECT_EQ(effects_.errors, QStringList{"Connection timed out!"}) << "no path under a time-out";
}

TEST_F(RequestLayer, SlowAnswerAfterTheConnectIsNoTimeOut) {
  // The current settings are read, given a new delay and written back, so the other settings of
  // the line list keep their values.
  auto settings = provider_->standin().controls().lineListSettings();
  // The answer comes well after the connect limit; the limit itself leaves a
  // busy machine seconds to connect on loopback.
  settings.delayMs = 4000;
  provider_->standin().controls().setLineListSettings(settings);
  http().setConnectTimeout(2000ms);
  const auto outcome = post("/v2/get_line_list", Json{{"user", ""}, {"pwd", ""}}, lineApiBaseUrl());
  ASSERT_TRUE(outcome.failure.has_value()) << "the provider refuses the empty account";
  // The delay of 4000 ms is twice the connect limit of 2000 ms. If the limit covered the whole
  // exchange, the code would be 1004; a -1 from the provider shows that the late answer was waited
  // for and read.
  EXPECT_EQ(outcome.failure->first, -1);
  EXPECT_TRUE(effects_.errors.isEmpty()) << "the line list never shows the overlay";
}

TEST_F(RequestLayer, LoopbackAndEngineCallsGoAroundAnyProxy) {
  // A proxy that refuses everything: a request through it would fail.
  const auto deadProxy = QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", test::freeTcpPort());
  QNetworkProxy::setApplicationProxy(deadProxy);
  const auto outcome = post("/test/echo", Json::object(), base());
  // The application proxy belongs to the whole process, so it is reset before any check; left in
  // place, it would affect the tests that run after this one.
  QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
  EXPECT_TRUE(outcome.payload.has_value());

  const auto proxyOf = [](const char* url) {
    // The caller owns the manager that createInstance() returns, and the unique_ptr deletes it
    // once its proxy type has been read.
    const std::unique_ptr<QNetworkAccessManager> client(HttpRequest::createInstance(QUrl(url)));
    return client->proxy().type();
  };
  EXPECT_EQ(proxyOf("http://192.168.1.20:10456"), QNetworkProxy::NoProxy);
  EXPECT_EQ(proxyOf("http://127.0.0.1:8080"), QNetworkProxy::NoProxy);
  // DefaultProxy means that the manager has no proxy of its own set and follows the application's.
  // Hosts on the internet thus still use a proxy, while loopback and the local network address are
  // set to go direct.
  EXPECT_EQ(proxyOf("https://api.example.com"), QNetworkProxy::DefaultProxy);
}

TEST_F(RequestLayer, BatchReportWritesItsDebugLinesWithoutSecrets) {
  test::DebugCapture capture;
  const Json form{{"data", "[]"}, {"pwd", "secret-pw"}};
  // The outcome is not looked at: whichever envelope the provider answers, the same four lines are
  // due. For that reason the raw and parsed lines are compared only by how they begin.
  post("/api/add_today_list_batch", form, base());
  const QString url = base() + "/api/add_today_list_batch";
  const auto lines = capture.startingWith("[api][add_today_list_batch]");
  ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
  EXPECT_EQ(lines[0], "[api][add_today_list_batch] domain=" + base() + " url=" + url);
  EXPECT_EQ(lines[1], R"([api][add_today_list_batch] params={"data":"[]","pwd":"***"})");
  EXPECT_TRUE(lines[2].startsWith("[api][add_today_list_batch] raw={")) << lines[2].toStdString();
  EXPECT_TRUE(lines[3].startsWith("[api][add_today_list_batch] parsed code="))
      << lines[3].toStdString();
  // This searches every captured line and not just those with the tag, so the password may not
  // turn up in any other debug output either.
  EXPECT_FALSE(capture.lines().join('\n').contains("secret-pw"));
}

TEST_F(RequestLayer, BatchReportTransportFailureLine) {
  test::DebugCapture capture;
  const QString nobody = QStringLiteral("http://127.0.0.1:%1").arg(test::freeTcpPort());
  post("/api/add_today_list_batch", Json{{"data", "[]"}}, nobody);
  // The whole list is compared, so a refused connection must write this single line and none of
  // the four that an answered request writes. Its code and message are the ones the failure
  // callback gets.
  EXPECT_EQ(
      capture.startingWith("[api][add_today_list_batch]"),
      QStringList{"[api][add_today_list_batch] http fail domain=" + nobody + " url=" + nobody +
                  "/api/add_today_list_batch code=9999 msg=Network exception, please "
                  "check your network!"});
}

}  // namespace
}  // namespace kiv::ui
