// The request layer without a network: the envelope rules of handleData with
// their callbacks and error overlay, the transport failure codes, the form
// body and the common headers.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrl>

#include <cstdlib>
#include <optional>

#include "http/form_body.h"
#include "http/http_exception.h"
#include "http/http_request.h"
#include "http/request.h"
#include "http/request_headers.h"
#include "support/qstring_printer.h"
#include "support/test_services.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

// Gathers what one call to handleData leaves behind. The optionals keep "not called" apart from
// "called with a JSON null", which the rules treat as different results: a success holding null
// means that the callback ran.
struct Outcome {
  std::optional<Json> success;  // what success received
  std::optional<QPair<int, QString>> fail;
  Json result;
  QStringList overlay;
};

// The request layer over a transport that is never used here.
struct Layer {
  // The order of these members matters, because they are built from top to bottom and request
  // takes both http and effects when it is built.
  test::EffectsRecorder effects;
  HttpRequest http;
  Request request{http, effects};
};

// Builds a new Layer for each call, so that the error list holds the messages of this answer
// alone. A flag that is false leaves its callback unset, which is how the tests reach the rules
// that depend on a callback being there. The callbacks write into the local outcome by reference,
// so they have to run inside handleData.
Outcome run(const Json& answer, const QString& path, bool withSuccess, bool withFail) {
  Layer layer;
  Outcome outcome;
  SuccessCallback success;
  FailCallback fail;
  if (withSuccess) success = [&outcome](const Json& payload) { outcome.success = payload; };
  if (withFail)
    fail = [&outcome](int code, const QString& message) {
      // A second call would overwrite the first, so an Outcome shows the last failure and not how
      // often fail ran.
      outcome.fail = qMakePair(code, message);
    };
  outcome.result = layer.request.handleData(answer, path, success, fail);
  // Copied out before the layer and its recorder go away at the end of the function.
  outcome.overlay = layer.effects.errors;
  return outcome;
}

// Turns the text into a JSON value. Json(text) without parse gives a JSON string instead, and the
// "answer_as_text" row depends on that difference.
Json parsed(const char* text) { return Json::parse(text); }

// One row of the envelope table: an answer on a path, and what both callbacks, the return value
// and the overlay must show. In the optional columns a bare {} means that the callback stays
// uncalled, while kNull in the success column means that it is called with null. The result is
// null in both cases, so the result alone can't tell them apart.
struct Rule {
  // Becomes the last part of the test's name, so it has to be unique in the table and may hold
  // only letters, digits and underscores.
  const char* name;
  // Takes part twice: it selects the special rule for a code, and its last segment ends the
  // overlay text.
  const char* path;
  Json answer;
  std::optional<Json> success;  // expected payload given to success; nullopt: not called
  // Only the code is compared here. The message given to fail is checked indirectly, through the
  // overlay of the rows that have one.
  std::optional<int> failCode;
  Json result;
  QString overlay;  // expected error overlay, empty: none
};

class HandleData : public ::testing::TestWithParam<Rule> {};

// Both callbacks are given for each row. What changes when one is missing is the subject of the
// HandleDataCallbacks tests.
TEST_P(HandleData, FollowsTheRuleTable) {
  const Rule& rule = GetParam();
  const Outcome outcome = run(rule.answer, rule.path, true, true);
  EXPECT_EQ(outcome.success, rule.success);
  EXPECT_EQ(outcome.fail.has_value(), rule.failCode.has_value());
  // The check above doesn't stop the test, so this guard keeps an empty optional from being read
  // when only one side has a code.
  if (outcome.fail && rule.failCode) {
    EXPECT_EQ(outcome.fail->first, *rule.failCode);
  }
  EXPECT_EQ(outcome.result, rule.result);
  // Compares the whole list, so a second overlay for the same answer fails the row, as does an
  // unexpected one.
  EXPECT_EQ(outcome.overlay, rule.overlay.isEmpty() ? QStringList() : QStringList{rule.overlay});
}

// Serves as the missing answer, as the empty payload given to success and as the result of a
// failed or silent call.
const Json kNull = Json(nullptr);

// The same code means different things on different paths. Code -1 reaches success with the
// ret_data on /api/check_ip, calls nothing on /api/get_flow_balance, and reaches fail with an
// overlay on /api/get_ip_balance. The quiet_ rows call fail but show no overlay. For a payload,
// ret_data wins unless it is null: with ret_data null and data [1,2] success gets [1,2], but with
// {"r":1} beside [1] it gets {"r":1}. Paths match as a whole, so /api/logout_other doesn't share
// the silence of /api/logout.
INSTANTIATE_TEST_SUITE_P(
    Envelope, HandleData,
    ::testing::Values(Rule{"no_answer", "/api/config", kNull, kNull, {}, kNull, {}},
                      Rule{"browser_sign_in_code_1",
                           "/api/google_login_status",
                           parsed(R"({"code":1,"msg":"ok","ret_data":{"s":"x"},"data":5})"),
                           parsed(R"({"s":"x"})"),
                           {},
                           parsed(R"({"s":"x"})"),
                           {}},
                      Rule{"update_code_2",
                           "/api/check_update",
                           parsed(R"({"code":2,"msg":"","data":{"a":1}})"),
                           kNull,
                           {},
                           kNull,
                           {}},
                      Rule{"update_code_3",
                           "/api/check_update",
                           parsed(R"({"code":3,"msg":""})"),
                           kNull,
                           {},
                           kNull,
                           {}},
                      Rule{"update_code_1",
                           "/api/check_update",
                           parsed(R"({"code":1,"msg":"","ret_data":{"version":2}})"),
                           parsed(R"({"version":2})"),
                           {},
                           parsed(R"({"version":2})"),
                           {}},
                      Rule{"success_ret_data_null_gives_data",
                           "/api/bulletin",
                           parsed(R"({"code":0,"msg":"","ret_data":null,"data":[1,2]})"),
                           parsed("[1,2]"),
                           {},
                           parsed("[1,2]"),
                           {}},
                      Rule{"success_ret_data_present",
                           "/api/bulletin",
                           parsed(R"({"code":0,"msg":"","ret_data":{"r":1},"data":[1]})"),
                           parsed(R"({"r":1})"),
                           {},
                           parsed(R"({"r":1})"),
                           {}},
                      Rule{"success_without_payload",
                           "/api/feedback",
                           parsed(R"({"code":0,"msg":"ok"})"),
                           kNull,
                           {},
                           kNull,
                           {}},
                      Rule{"answer_as_text",
                           "/api/feedback",
                           Json(R"({"code":0,"data":"t"})"),
                           Json("t"),
                           {},
                           Json("t"),
                           {}},
                      Rule{"check_ip_minus_one",
                           "/api/check_ip",
                           parsed(R"({"code":-1,"msg":"x","ret_data":{"ip":"1.2.3.4"}})"),
                           parsed(R"({"ip":"1.2.3.4"})"),
                           {},
                           parsed(R"({"ip":"1.2.3.4"})"),
                           {}},
                      Rule{"flow_balance_minus_one_is_silent",
                           "/api/get_flow_balance",
                           parsed(R"({"code":-1,"msg":"no flow"})"),
                           {},
                           {},
                           kNull,
                           {}},
                      Rule{"advert_minus_one",
                           "/api/advert",
                           parsed(R"({"code":-1,"msg":"none"})"),
                           kNull,
                           {},
                           kNull,
                           {}},
                      Rule{"logout_code_1_is_silent",
                           "/api/logout",
                           parsed(R"({"code":1,"msg":"bye"})"),
                           {},
                           {},
                           kNull,
                           {}},
                      Rule{"cdk_code_1",
                           "/user/exchange_ent_cdk_to_ip",
                           parsed(R"({"code":1,"msg":"used"})"),
                           kNull,
                           {},
                           kNull,
                           {}},
                      Rule{"browser_sign_in_minus_one_is_silent",
                           "/api/google_login_status",
                           parsed(R"({"code":-1,"msg":"wait"})"),
                           {},
                           {},
                           kNull,
                           {}},
                      Rule{"login_code_5",
                           "/api/login",
                           parsed(R"({"code":5,"msg":"Incorrect password"})"),
                           {},
                           5,
                           kNull,
                           "Incorrect password\n-login-"},
                      Rule{"ip_balance_minus_one",
                           "/api/get_ip_balance",
                           parsed(R"({"code":-1,"msg":"please login"})"),
                           {},
                           -1,
                           kNull,
                           "please login\n-get_ip_balance-"},
                      Rule{"quiet_line_list",
                           "/v2/get_line_list",
                           parsed(R"({"code":-1,"msg":"auth failed"})"),
                           {},
                           -1,
                           kNull,
                           {}},
                      Rule{"quiet_batch_binding",
                           "/api/batch_set_port_session",
                           parsed(R"({"code":-1,"msg":"PARAMETER_ERROR"})"),
                           {},
                           -1,
                           kNull,
                           {}},
                      Rule{"quiet_port_check",
                           "/api/check_port_status",
                           parsed(R"({"code":1,"msg":"bad"})"),
                           {},
                           1,
                           kNull,
                           {}},
                      Rule{"other_path_code_1",
                           "/api/logout_other",
                           parsed(R"({"code":1,"msg":"m"})"),
                           {},
                           1,
                           kNull,
                           "m\n-logout_other-"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the rows browser_sign_in_code_1 and update_code_2: the same paths and codes
// end in success there, because a success callback is given.
TEST(HandleDataCallbacks, RulesThatNeedSuccessFallThroughWithoutIt) {
  // Without success, code 1 on the browser sign-in is an ordinary failure.
  const Outcome outcome = run(parsed(R"({"code":1,"msg":"m","ret_data":{"a":1}})"),
                              "/api/google_login_status", false, true);
  ASSERT_TRUE(outcome.fail.has_value());
  EXPECT_EQ(outcome.fail->first, 1);
  // The ret_data {"a":1} is not handed back, since a failure returns null whatever payload came
  // with it.
  EXPECT_EQ(outcome.result, kNull);

  const Outcome update =
      run(parsed(R"({"code":2,"msg":"none"})"), "/api/check_update", false, true);
  ASSERT_TRUE(update.fail.has_value());
  EXPECT_EQ(update.fail->first, 2);
}

// The table shows that code 5 on /api/login raises an overlay when fail is given. Without fail the
// same answer passes without any message, so a caller that wants the customer to see the error has
// to pass fail.
TEST(HandleDataCallbacks, NoOverlayWithoutFail) {
  const Outcome outcome = run(parsed(R"({"code":5,"msg":"m"})"), "/api/login", true, false);
  EXPECT_FALSE(outcome.success.has_value());
  EXPECT_TRUE(outcome.overlay.isEmpty());
}

// The return value carries the payload even when nobody listens. The first answer has no msg and
// is still accepted, because a msg is required only on the way to a failure. The second is a
// failure without a fail callback: it returns null and doesn't throw.
TEST(HandleDataCallbacks, ResultWithoutCallbacksIsThePayload) {
  Layer layer;
  EXPECT_EQ(layer.request.handleData(parsed(R"({"code":0,"data":[3]})"), "/x"), parsed("[3]"));
  EXPECT_EQ(layer.request.handleData(parsed(R"({"code":2,"msg":"x"})"), "/api/check_update"),
            kNull);
}

// An answer that breaks the envelope raises an exception instead of becoming an ordinary failure.
// The code must be a whole number and is not converted: neither "0" as text nor 0.5 counts as 0.
// Text is parsed first, so "<html>" fails already at that step.
TEST(HandleDataCallbacks, UnreadableAnswersRaise) {
  Layer layer;
  const struct {
    const char* name;
    Json answer;
  } cases[] = {{"text that is not JSON", Json("<html>")},
               {"list", parsed("[1]")},
               {"code missing", parsed(R"({"msg":"x"})")},
               {"code as text", parsed(R"({"code":"0"})")},
               {"code with a fraction", parsed(R"({"code":0.5})")},
               {"failure without msg", parsed(R"({"code":7})")},
               {"failure with a number as msg", parsed(R"({"code":7,"msg":3})")}};
  for (const auto& c : cases) {
    // Both callbacks set this one flag. The exception has to come before either of them runs, or a
    // caller would handle the same answer twice.
    bool called = false;
    EXPECT_THROW(layer.request.handleData(
                     c.answer, "/api/login", [&called](const Json&) { called = true; },
                     [&called](int, const QString&) { called = true; }),
                 AnswerFormatError)
        << c.name;
    EXPECT_FALSE(called) << c.name;
  }
}

// The part after the last slash is used, so "/api/login" gives "login" and then "\n-login-". A
// path without a slash is used whole. The leading line break puts the suffix on a line of its own
// under the message.
TEST(RequestPaths, SuffixIsTheLastSegmentBetweenHyphens) {
  EXPECT_EQ(Request::pathSuffix("/api/login"), "\n-login-");
  EXPECT_EQ(Request::pathSuffix("/user/exchange_ent_cdk_to_ip"), "\n-exchange_ent_cdk_to_ip-");
  EXPECT_EQ(Request::pathSuffix("plain"), "\n-plain-");
}

TEST(TransportFailures, MapToNetErrors) {
  // A refused or broken connection tells the customer to look at the network.
  const QString kNetwork = "Network exception, please check your network!";
  const struct {
    const char* name;
    // The flag beside the Qt error decides between two meanings of OperationCanceledError, which
    // Qt reports for every aborted reply: with true it is a connection time-out, 1004, and with
    // false a cancelled request, 1005. A TimeoutError gives 1004 with the flag at false.
    TransportFailure failure;
    int code;
    QString message;
  } cases[] = {
      {"connect time-out",
       {QNetworkReply::OperationCanceledError, true},
       1004,
       "Connection timed out!"},
      {"transfer time-out", {QNetworkReply::TimeoutError, false}, 1004, "Connection timed out!"},
      {"cancelled", {QNetworkReply::OperationCanceledError, false}, 1005, "cancel the request"},
      {"refused", {QNetworkReply::ConnectionRefusedError, false}, 9999, kNetwork},
      {"closed", {QNetworkReply::RemoteHostClosedError, false}, 9999, kNetwork},
      {"TLS", {QNetworkReply::SslHandshakeFailedError, false}, 9999, kNetwork},
      {"host not found", {QNetworkReply::HostNotFoundError, false}, 9999, kNetwork},
  };
  // The checks don't stop the loop, so one run reports each wrong row by its name.
  for (const auto& c : cases) {
    const NetError error = HttpError::handleException(c.failure);
    EXPECT_EQ(error.code, c.code) << c.name;
    EXPECT_EQ(error.message, c.message) << c.name;
  }
}

// Form decoders read a bare "+" as a space, so "a+b/c=" has to leave as a%2Bb%2Fc%3D, and a real
// space goes as %20. "&" and "=" inside a value would otherwise split the pair. Text is encoded by
// its UTF-8 bytes, so "ü" becomes %C3%BC, and keys are encoded like values.
TEST(FormBody, EveryValueIsPercentEncoded) {
  const Json form{{"sn", "a+b/c="}, {"blank", "x y"},  {"amp", "a&b=c"}, {"utf", "Zürich"},
                  {"num", 7},       {"none", nullptr}, {"key name", "v"}};
  // The pairs keep the order in which the form lists them. A null keeps its key with an empty
  // value, and a number goes as its decimal text.
  EXPECT_EQ(encodeForm(form),
            "sn=a%2Bb%2Fc%3D&blank=x%20y&amp=a%26b%3Dc&utf=Z%C3%BCrich&num=7&none=&key%20name=v");
  EXPECT_EQ(encodeForm(Json::object()), "");
}

// Each test gets a new fixture object with its own services_. The tests write a sign-in or a
// language into the storage and then read the headers built from it.
class Headers : public ::testing::Test {
 protected:
  // The variable belongs to the whole process, so TearDown removes it before other tests run. The
  // services_ member is already built when SetUp sets it.
  void SetUp() override { ::setenv("KIV_ACCOUNT_API_URL", "https://api.kiv.example", 1); }
  void TearDown() override { ::unsetenv("KIV_ACCOUNT_API_URL"); }

  LocalStorage& storage() { return services_.storage(); }
  // The ui:: is needed: without it the name would find this member itself and not the function
  // under test.
  HeaderList commonHeaders(const QUrl& target) {
    return ui::commonHeaders(target, {storage(), services_.device, services_.clock});
  }

  // Writes the login straight into the storage, without a request. The one username later feeds
  // both the uid and the username header.
  void signIn() {
    LoginModel login;
    login.session_id = "token-1";
    LoginInfoModel info;
    info.username = "alice@example.com";
    login.info = info;
    storage().saveLoginModel(login);
  }

  // Keeps order and duplicates, so comparing the result with a list checks the exact sequence of
  // the headers.
  static QStringList names(const HeaderList& headers) {
    QStringList out;
    for (const auto& header : headers) out.append(QString::fromLatin1(header.first));
    return out;
  }

  // Gives the first match. A missing header and one with an empty value look the same here, so
  // tests for absence use names() instead.
  static QByteArray value(const HeaderList& headers, const char* name) {
    for (const auto& header : headers) {
      if (header.first == name) return header.second;
    }
    return {};
  }

  test::TestServices services_;
};

TEST_F(Headers, SignedOutThereIsNoSession) {
  const auto headers = commonHeaders(QUrl("https://api.kiv.example/api/config"));
  // The full list is compared, which also shows that session-id, uid and username are absent
  // rather than sent empty.
  EXPECT_EQ(names(headers), (QStringList{"platform", "language", "lang", "channel", "union-id",
                                         "version", "oem", "timestamp"}));
  EXPECT_EQ(value(headers, "platform"), "mac");
  EXPECT_EQ(value(headers, "language"), "en");
  EXPECT_EQ(value(headers, "lang"), "en");
  EXPECT_EQ(value(headers, "channel"), "normal");
  EXPECT_EQ(value(headers, "oem"), "kivproxy");
  // Only its presence can be checked, as no fixed value is expected; version and timestamp are
  // checked by name alone.
  EXPECT_FALSE(value(headers, "union-id").isEmpty());
}

TEST_F(Headers, SignedInTheAccountApiGetsTheSessionInOrder) {
  signIn();
  storage().saveLanguageModel(
      SettingLanguageModel{.name = "中文", .languageCode = "zh", .countryCode = "TW"});
  const auto headers = commonHeaders(QUrl("https://api.kiv.example/api/config"));
  // Signing in puts session-id first and adds uid and username between channel and union-id,
  // leaving the order of the others as it was.
  EXPECT_EQ(names(headers),
            (QStringList{"session-id", "platform", "language", "lang", "channel", "uid", "username",
                         "union-id", "version", "oem", "timestamp"}));
  EXPECT_EQ(value(headers, "session-id"), "token-1");
  EXPECT_EQ(value(headers, "uid"), "alice@example.com");
  EXPECT_EQ(value(headers, "username"), "alice@example.com");
  // The two language headers differ: zh with the country TW becomes zh_hk in "language", while
  // "lang" keeps the bare zh.
  EXPECT_EQ(value(headers, "language"), "zh_hk");
  EXPECT_EQ(value(headers, "lang"), "zh");
}

TEST_F(Headers, TheSessionGoesOnlyWhereItIsSafe) {
  signIn();
  const struct {
    const char* url;
    bool session;
  } cases[] = {
      {"https://api.kiv.example/api/login", true},
      {"https://api.kiv.example:443/api/login", true},
      {"http://api.kiv.example/api/login", false},
      {"https://api.kiv.example:8443/api/login", false},
      {"https://other.example/api/login", false},
      {"http://203.0.113.7:17081/v2/get_line_list", false},
      {"http://192.168.1.20:10456/api/set_port_session", false},
      {"http://127.0.0.1:10456/api/set_port_session", true},
      {"http://localhost:8080/x", true},
      {"http://[::1]:8080/x", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mayCarrySession(QUrl(c.url)), c.session) << c.url;
    // Ties the decision to its use: the header list has to agree with mayCarrySession for each
    // address.
    EXPECT_EQ(names(commonHeaders(QUrl(c.url))).contains("session-id"), c.session) << c.url;
  }
}

// A line break ends a header line, so this session id written as it stands would add an X-Injected
// header of its own. The value is not trimmed or repaired; its whole header is dropped.
TEST_F(Headers, ValuesThatCouldForgeAHeaderAreLeftOut) {
  LoginModel login;
  login.session_id = "token\r\nX-Injected: 1";
  LoginInfoModel info;
  // A lone line feed is enough to drop the value. As uid and username both come from it, both
  // headers go.
  info.username = "alice\nmallory";
  login.info = info;
  storage().saveLoginModel(login);
  const auto headers = commonHeaders(QUrl("https://api.kiv.example/api/config"));
  EXPECT_FALSE(names(headers).contains("session-id"));
  EXPECT_FALSE(names(headers).contains("uid"));
  EXPECT_FALSE(names(headers).contains("username"));
}

}  // namespace
}  // namespace kiv::ui
