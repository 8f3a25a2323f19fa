// The provider API repository against the stand-in on loopback: the form,
// host and headers of every endpoint (signed in and signed out), the
// answers each call turns into records, the store writes and the debug
// lines.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/macro.h"
#include "http/http_exception.h"
#include "http/http_request.h"
#include "http/request_repository.h"
#include "support/debug_capture.h"
#include "support/full_backlog_listener.h"
#include "support/qstring_printer.h"
#include "support/scripted_answers.h"
#include "support/standin_provider.h"
#include "support/test_services.h"
#include "utils/crypto_utils.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;
using Fields = std::vector<std::pair<std::string, std::string>>;
using ordered = nlohmann::ordered_json;

// What every repository test works with: its own services and store.
class RepositoryTest : public ::testing::Test {
 protected:
  // signIn() writes here and the repository takes the session from the same store, so a test
  // changes what goes out by changing what is stored.
  LocalStorage& storage() { return services_.storage(); }

  // Puts the login record and the signed-in flag straight into the store, without a request. The
  // user name given here comes back as both the uid and the username header.
  void signIn(const QString& session = "token-7", const QString& user = "alice@example.com") {
    LoginModel login;
    login.session_id = session;
    LoginInfoModel info;
    info.username = user;
    login.info = info;
    storage().saveLoginModel(login);
    storage().saveIsLogin(true);
  }

  // Must stay the first member: the two references below are bound to objects it owns, and members
  // are initialised in the order of declaration.
  test::TestServices services_;
  test::EffectsRecorder& effects_ = services_.effects;
  RequestRepository& repository_ = services_.services().repository;
};

// The logged form; the log may hide secrets, so they all read "***" here
// (their values are checked against scripted routes that see them).
Fields fieldsOf(const standin::LogEntry& entry) {
  // Kept as a list of pairs, not a map, so a comparison also covers the order of the fields.
  Fields fields;
  for (const auto& field : entry["form"].items()) {
    const bool secret =
        field.key() == "password" || field.key() == "pwd" || field.key() == "session-id";
    fields.emplace_back(field.key(), secret ? "***" : field.value().get<std::string>());
  }
  return fields;
}

// Each field has a value of its own, so two fields swapped on the way out would show in the form.
// The zip is sent under the name "postal".
LineListQuery lineQuery() {
  return LineListQuery{.user = "U",
                       .pwd = "P",
                       .city = "Dallas",
                       .country = "US",
                       .endip = "9.9.9.9",
                       .isp = "Comcast",
                       .num = 5,
                       .startip = "1.1.1.1",
                       .state = "TX",
                       .zip = "75001"};
}

// One request: how to start it, which of the provider's services must receive it, at which path
// and with which fields.
struct FormCase {
  const char* name;
  std::function<void(const RequestRepository&)> call;
  const char* service;
  const char* path;
  Fields form;
};

// One entry per call and variant; most callbacks are left empty because only the outgoing request
// matters here. A new repository method gets its form checked, signed in and signed out, by adding
// an entry.
std::vector<FormCase> formCases() {
  // Turns a generic lambda into the std::function of FormCase. That type fixes the parameter, so
  // "auto& repo" becomes a const repository and the entries can stay short.
  const auto& r = [](auto&& f) { return std::function<void(const RequestRepository&)>(f); };
  // Both line-list requests send the query the same way (the password masked in the log).
  const Fields lineListForm = {{"user", "U"},       {"pwd", "***"},         {"country", "US"},
                               {"state", "TX"},     {"city", "Dallas"},     {"isp", "Comcast"},
                               {"postal", "75001"}, {"startip", "1.1.1.1"}, {"endip", "9.9.9.9"},
                               {"num", "5"}};
  return {
      {"login",
       r([](auto& repo) { repo.login("alice@example.com", "pw1", {}, {}); }),
       "account_api",
       "/api/login",
       {{"username", "alice@example.com"}, {"password", "***"}}},
      {"register",
       r([](auto& repo) { repo.userRegister("e@x.io", "pw123456", "abcd", "c-1", {}); }),
       "account_api",
       "/api/register",
       {{"email", "e@x.io"},
        {"password", "***"},
        {"captcha_verify", "abcd"},
        {"captchaId", "c-1"}}},
      {"captcha", r([](auto& repo) { repo.GetPicCode({}); }), "account_api", "/api/getCaptcha", {}},
      {"browser sign-in",
       r([](auto& repo) { repo.cheakGoogleLogingRequest("dev-1", {}, {}); }),
       "account_api",
       "/api/google_login_status",
       {{"device", "dev-1"}}},
      {"logout", r([](auto& repo) { repo.logout(); }), "account_api", "/api/logout", {}},
      {"IP balance",
       r([](auto& repo) { repo.getIpsNumberRequest({}, false, {}); }),
       "account_api",
       "/api/get_ip_balance",
       {{"session-id", "***"}}},
      {"flow balance",
       r([](auto& repo) { repo.getFlowNumberRequest({}, false, {}); }),
       "account_api",
       "/api/get_flow_balance",
       {{"session-id", "***"}}},
      {"config",
       r([](auto& repo) { repo.configRequest({}, {}); }),
       "account_api",
       "/api/config",
       {}},
      {"update",
       r([](auto& repo) { repo.checkUpdateRequest({}, {}, "100"); }),
       "account_api",
       "/api/check_update",
       {{"version", "100"}}},
      {"advert",
       r([](auto& repo) { repo.popupRequest({}, {}); }),
       "account_api",
       "/api/advert",
       {{"pos", "1"}}},
      {"bulletins",
       r([](auto& repo) { repo.getMessageRequest({}, {}); }),
       "account_api",
       "/api/bulletin",
       {}},
      {"partners",
       r([](auto& repo) { repo.getPatren({}, {}); }),
       "account_api",
       "/api/get_partner_info",
       {}},
      {"feedback",
       r([](auto& repo) { repo.feedbackRequest("Al", "slow", "a@b.c", {}); }),
       "account_api",
       "/api/feedback",
       {{"name", "Al"}, {"content", "slow"}, {"email", "a@b.c"}}},
      {"CD key",
       r([](auto& repo) { repo.exchangeCdkRequest("CDK-1", {}); }),
       "account_api",
       "/user/exchange_ent_cdk_to_ip",
       {{"cdk", "CDK-1"}}},
      {"IP check",
       r([](auto& repo) { repo.checkIpRequest({}, false, {}); }),
       "account_api",
       "/api/check_ip",
       {}},
      {"return IP",
       r([](auto& repo) { repo.returnIpRequest("1.2.3.4", "S1", {}, {}); }),
       "account_api",
       "/api/return_ip",
       {{"ip", "1.2.3.4"}, {"sn", "S1"}}},
      {"today list",
       r([](auto& repo) { repo.SgetTodayListRequest("ENC", {}, false, {}, 3); }),
       "account_api",
       "/v2/get_today_info",
       {{"username", "ENC"}, {"type", "3"}}},
      {"today report",
       r([](auto& repo) {
         // The serial number is handed over encrypted and appears in the form as plain "SN-9": the
         // repository decrypts it. The server goes out as given, so a caller holding an encrypted
         // one must decrypt it first, as the round trip test does.
         repo.MianAddTodayListRequest("1.2.3.4", CryptoUtils::tavroskEncrypto("SN-9"), "gw", "US",
                                      "TX", "Dallas", "sid");
       }),
       "account_api",
       "/api/add_today_list",
       {{"ip", "1.2.3.4"},
        {"sn", "SN-9"},
        {"server", "gw"},
        {"country", "US"},
        {"state", "TX"},
        {"city", "Dallas"},
        {"sessionId", "sid"},
        {"ttype", "3"}}},
      {"today reports",
       r([](auto& repo) { repo.MianAddTodayListBatchRequest("[1]", {}, {}); }),
       "account_api",
       "/api/add_today_list_batch",
       {{"data", "[1]"}}},
      {"favourites per IP",
       r([](auto& repo) { repo.getCollectListRequest("ENC", {}, false, {}, false); }),
       "account_api",
       "/api/fetch_collect_ips",
       {{"username", "ENC"}}},
      {"favourites by traffic",
       r([](auto& repo) { repo.getCollectListRequest("ENC", {}, false, {}, true); }),
       "account_api",
       "/api/fetch_collect_ips",
       {{"username", "ENC"}, {"type", "flow"}}},
      {"add favourite",
       r([](auto& repo) { repo.addCollectRequest("1.2.3.4", "S1", {}, {}); }),
       "account_api",
       "/api/add_collect_ip",
       {{"ip", "1.2.3.4"}, {"sn", "S1"}}},
      {"remove favourite",
       r([](auto& repo) { repo.delCollectRequest("1.2.3.4", "S1", {}); }),
       "account_api",
       "/api/del_collect_ip",
       {{"ip", "1.2.3.4"}, {"sn", "S1"}}},
      {"favourite remark",
       r([](auto& repo) { repo.addCollectRemarkRequest("1.2.3.4", "home", "S1", {}); }),
       "account_api",
       "/api/update_collect_ip",
       {{"ip", "1.2.3.4"}, {"remark", "home"}, {"sn", "S1"}}},
      {"ISP table",
       r([](auto& repo) { repo.getIspListRequest({}); }),
       "account_api",
       "/v2/get_asn_list",
       {}},
      {"line list", r([](auto& repo) { repo.SgetLineListRequest(lineQuery(), {}, false, {}); }),
       "line_api", "/v2/get_line_list", lineListForm},
      {"batch line list",
       r([](auto& repo) { repo.BatchgetLineListRequest(lineQuery(), {}, false, {}); }), "line_api",
       "/v2/get_line_list", lineListForm},
      {"postal table",
       r([](auto& repo) { repo.getZipListRequest({}); }),
       "line_api",
       "/v2/get_zip_list",
       {}},
      {"area table",
       r([](auto& repo) { repo.getCountryListRequest({}); }),
       "line_api",
       "/v2/get_area_list",
       {}},
  };
}

class RepositoryForms : public RepositoryTest {
 protected:
  // Starts the calls one by one, each only after the previous request was seen, and checks
  // service, method, form and headers. It asserts, so it has to return void, and a failed
  // assertion ends only this helper.
  void checkEveryEndpoint(bool signedIn) {
    const auto cases = formCases();
    for (const auto& c : cases) {
      auto& log = provider_.standin().requestLog();
      // Several cases share a path, for instance both kinds of favourites and both line lists.
      // With an old entry left in the log, the lookup by path could return the request of an
      // earlier case.
      log.clear();
      c.call(repository_);
      const auto entry = provider_.requestFor(c.path);
      ASSERT_TRUE(entry.has_value()) << c.name;
      EXPECT_EQ((*entry)["service"], c.service) << c.name;
      EXPECT_EQ((*entry)["method"], "POST") << c.name;
      EXPECT_EQ(fieldsOf(*entry), c.form) << c.name;
      const auto& headers = (*entry)["headers"];
      // Loopback: the session goes along exactly while signed in.
      EXPECT_EQ(headers.contains("session-id"), signedIn) << c.name;
      EXPECT_EQ(headers.contains("uid"), signedIn) << c.name;
      EXPECT_EQ(headers.contains("username"), signedIn) << c.name;
      // The guard is needed: headers is const, and indexing a const JSON object with a key it
      // lacks is undefined behaviour.
      if (signedIn) {
        EXPECT_EQ(headers["uid"], "alice@example.com") << c.name;
        EXPECT_EQ(headers["username"], "alice@example.com") << c.name;
      }
      // value() with a default turns an absent header into an empty text, so the check fails with
      // the case's name instead of an exception.
      EXPECT_EQ(headers.value("platform", ""), "mac") << c.name;
      EXPECT_EQ(headers.value("oem", ""), "kivproxy") << c.name;
    }
    // Let the last answers arrive before the stand-in goes away.
    QTest::qWait(100);
  }

  test::StandinProvider provider_;
};

TEST_F(RepositoryForms, EveryEndpointSignedOut) { checkEveryEndpoint(false); }

TEST_F(RepositoryForms, EveryEndpointSignedIn) {
  // Before the calls, because the headers are expected to carry the session from the first request
  // on.
  signIn();
  checkEveryEndpoint(true);
}

// Answers chosen per test, on the account API; the line-resource API's base
// URL points there too.
const std::vector<std::string> kScriptedPaths = {"/api/login",
                                                 "/api/get_ip_balance",
                                                 "/api/get_flow_balance",
                                                 "/api/config",
                                                 "/api/check_update",
                                                 "/api/advert",
                                                 "/api/bulletin",
                                                 "/api/get_partner_info",
                                                 "/user/exchange_ent_cdk_to_ip",
                                                 "/api/check_ip",
                                                 "/v2/get_today_info",
                                                 "/api/add_today_list",
                                                 "/api/add_today_list_batch",
                                                 "/api/fetch_collect_ips",
                                                 "/api/add_collect_ip",
                                                 "/v2/get_asn_list",
                                                 "/v2/get_line_list",
                                                 "/v2/get_zip_list",
                                                 "/v2/get_area_list",
                                                 "/api/update_collect_ip"};

class RepositoryAnswers : public RepositoryTest {
 protected:
  // The set-up function passed to the provider uses script_ to install its routes, so script_ has
  // to exist first. The line API's address is set once the provider is up, as its port is known
  // only then; the last argument replaces a value already in the environment.
  RepositoryAnswers()
      : provider_(test::StandinProvider::defaultOptions(),
                  [this](standin::Standin& s) { script_.routeOn(s, kScriptedPaths); }) {
    ::setenv("KIV_LINE_API_URL", provider_.standin().accountApiUrl().c_str(), 1);
  }

  // Sets what the path answers from now on, so it has to come before the call it is meant for.
  // Failures in these tests are mostly told by the envelope's code, with the HTTP status left at
  // 200.
  void answer(const std::string& path, const ordered& envelope, unsigned status = 200) {
    script_.setEnvelope(path, envelope, status);
  }

  // Waits until the call's path was answered and every callback of it had
  // its turn on the event loop.
  void settle(const char* path) {
    // It asserts inside a void helper: after a failure the calling test runs on with its own
    // checks.
    ASSERT_TRUE(provider_.requestFor(path).has_value()) << path;
    QTest::qWait(150);
  }

  // Declared before provider_, so it is built first and outlives the provider whose routes use it.
  test::ScriptedAnswers script_;
  test::StandinProvider provider_;
};

TEST_F(RepositoryAnswers, LoginFailureIsReportedAndShown) {
  answer("/api/login", {{"code", 5}, {"msg", "Incorrect account or password"}, {"data", nullptr}});
  std::optional<std::pair<int, QString>> failure;
  bool succeeded = false;
  repository_.login(
      "a@b.c", "bad",
      [&](int code, const QString& message) {
        failure = {code, message};
      },
      [&](const LoginModel&) { succeeded = true; });
  ASSERT_TRUE(waitUntil([&] { return failure.has_value(); }));
  EXPECT_EQ(failure->first, 5);
  EXPECT_EQ(failure->second, "Incorrect account or password");
  EXPECT_FALSE(succeeded);
  // The overlay text is the server's message, a line break and the last part of the path between
  // dashes. It appears although a failure callback was given.
  EXPECT_EQ(effects_.errors, QStringList{"Incorrect account or password\n-login-"});
  // The loading display comes before every other recorded event of the login.
  EXPECT_EQ(effects_.events.first(), "loading");
}

TEST_F(RepositoryAnswers, LoginGivesTheRecord) {
  // The braces build JSON objects: a list made up only of pairs that begin with a text becomes an
  // object, not an array.
  answer("/api/login",
         {{"code", 0},
          {"msg", "ok"},
          {"data",
           {{"info", {{"email", "a@b.c"}, {"ip_nums", 3}, {"username", "a@b.c"}, {"pwd", "ENC"}}},
            {"session_id", "tok"}}}});
  std::optional<LoginModel> login;
  repository_.login("a@b.c", "pw", {}, [&](const LoginModel& m) { login = m; });
  ASSERT_TRUE(waitUntil([&] { return login.has_value(); }));
  EXPECT_EQ(login->session_id, "tok");
  ASSERT_TRUE(login->info.has_value());
  // The password field is handed on as the server sent it, not replaced by the "pw" typed in.
  EXPECT_EQ(login->info->pwd, "ENC");
}

// Follows the two balance calls through a good answer, a refusal, an answer without a count and
// the flow balance's silent case. The last callback runs in each of them, so it is the one to wait
// for.
TEST_F(RepositoryAnswers, Balances) {
  std::optional<int> ipSuccess, ipDone, flowDone;
  std::optional<int> ipFail;
  bool flowCalled = false;

  signIn("token-9");
  answer("/api/get_ip_balance", {{"code", 0}, {"msg", "ok"}, {"data", {{"ip_num", 12}}}});
  repository_.getIpsNumberRequest(
      {}, false, [&](int n) { ipSuccess = n; }, [&](int n) { ipDone = n; });
  ASSERT_TRUE(waitUntil([&] { return ipDone.has_value(); }));
  // On success both callbacks get the count, here 12.
  EXPECT_EQ(ipSuccess, 12);
  EXPECT_EQ(ipDone, 12);
  // Read from the scripted route, which sees the real session; the request log may mask it.
  EXPECT_EQ(script_.receivedForm("/api/get_ip_balance"),
            (standin::FormFields{{"session-id", "token-9"}}));

  // Emptied so that the next wait can't be satisfied by the values of the first call.
  ipSuccess.reset();
  ipDone.reset();
  answer("/api/get_ip_balance", {{"code", -1}, {"msg", "please login"}});
  repository_.getIpsNumberRequest([&](int code, const QString&) { ipFail = code; }, false,
                                  [&](int n) { ipSuccess = n; }, [&](int n) { ipDone = n; });
  ASSERT_TRUE(waitUntil([&] { return ipDone.has_value(); }));
  EXPECT_EQ(ipFail, -1);
  EXPECT_FALSE(ipSuccess.has_value());
  // The closing callback gets 0 after a refusal. Taken alone it can't be told from a real balance
  // of 0; the failure callback makes the difference.
  EXPECT_EQ(ipDone, 0);
  EXPECT_EQ(effects_.errors, QStringList{"please login\n-get_ip_balance-"});

  // An answer without a count is a failed read, never a balance of 0.
  ipSuccess.reset();
  ipDone.reset();
  ipFail.reset();
  effects_.errors.clear();
  // The count is expected under "ip_num"; "balance" isn't accepted in its place, though the code
  // says success.
  answer("/api/get_ip_balance", {{"code", 0}, {"msg", "ok"}, {"data", {{"balance", 12}}}});
  repository_.getIpsNumberRequest([&](int code, const QString&) { ipFail = code; }, false,
                                  [&](int n) { ipSuccess = n; }, [&](int n) { ipDone = n; });
  ASSERT_TRUE(waitUntil([&] { return ipDone.has_value(); }));
  EXPECT_EQ(ipFail, NetError::kUnreadable);
  EXPECT_FALSE(ipSuccess.has_value());
  EXPECT_EQ(effects_.errors, QStringList{"Data parsing error\n-get_ip_balance-"});

  effects_.errors.clear();
  answer("/api/get_flow_balance", {{"code", -1}, {"msg", "no flow"}});
  // Only the login record is removed; the signed-in flag is left as signIn() set it. The empty
  // session field therefore follows from the missing record.
  storage().saveLoginModel(std::nullopt);
  // One flag serves the failure and the success callback, since neither may run.
  repository_.getFlowNumberRequest([&](int, const QString&) { flowCalled = true; }, false,
                                   [&](int) { flowCalled = true; }, [&](int n) { flowDone = n; });
  ASSERT_TRUE(waitUntil([&] { return flowDone.has_value(); }));
  EXPECT_EQ(script_.receivedForm("/api/get_flow_balance"),
            (standin::FormFields{{"session-id", ""}}))
      << "signed out the field is empty";
  EXPECT_FALSE(flowCalled) << "code -1 on the flow balance calls neither callback";
  EXPECT_EQ(flowDone, 0);
  // Here the two balances differ: the same code -1 on the IP balance shows an overlay and calls
  // the failure callback.
  EXPECT_TRUE(effects_.errors.isEmpty());
}

TEST_F(RepositoryAnswers, SmallCallsByCode) {
  bool cdk = false;
  answer("/user/exchange_ent_cdk_to_ip", {{"code", 1}, {"msg", "already used"}});
  // The callback runs although the code is 1: it says that the exchange was answered, not that the
  // key was accepted.
  repository_.exchangeCdkRequest("X", [&] { cdk = true; });

  // Two layers of optional: the outer one tells whether the callback ran, the inner one whether it
  // brought a record.
  std::optional<std::optional<UpdateModel>> update;
  // Code 2 means no update, even with a version in the data; the record is not read then.
  answer("/api/check_update", {{"code", 2}, {"msg", "latest"}, {"data", {{"version", 3}}}});
  repository_.checkUpdateRequest(
      {}, [&](const std::optional<UpdateModel>& u) { update = u; }, "100");

  std::optional<std::optional<PopupModel>> popup;
  answer("/api/advert", {{"code", -1}, {"msg", "none"}});
  repository_.popupRequest({}, [&](const std::optional<PopupModel>& p) { popup = p; });

  std::optional<QString> ip;
  // The address is taken from "ret_data" in spite of code -1, so this call doesn't depend on the
  // code.
  answer("/api/check_ip", {{"code", -1}, {"msg", "x"}, {"ret_data", {{"ip", "8.8.4.4"}}}});
  repository_.checkIpRequest({}, false, [&](const QString& value) { ip = value; });

  ASSERT_TRUE(waitUntil([&] { return cdk && update && popup && ip; }));
  EXPECT_FALSE(update->has_value());
  EXPECT_FALSE(popup->has_value());
  EXPECT_EQ(*ip, "8.8.4.4");
  EXPECT_TRUE(effects_.errors.isEmpty());
}

TEST_F(RepositoryAnswers, UpdateAndPopupRecords) {
  std::optional<std::optional<UpdateModel>> update;
  // An update is announced by code 1 and its record sits in "ret_data", while the advert below
  // uses code 0 and "data".
  answer(
      "/api/check_update",
      {{"code", 1}, {"msg", "new"}, {"ret_data", {{"version", 101}, {"show_version", "1.0.1"}}}});
  repository_.checkUpdateRequest(
      {}, [&](const std::optional<UpdateModel>& u) { update = u; }, "100");
  std::optional<std::optional<PopupModel>> popup;
  answer("/api/advert", {{"code", 0}, {"msg", "ok"}, {"data", {{"id", 4}, {"name", "sale"}}}});
  repository_.popupRequest({}, [&](const std::optional<PopupModel>& p) { popup = p; });
  ASSERT_TRUE(waitUntil([&] { return update && popup; }));
  ASSERT_TRUE(update->has_value());
  EXPECT_EQ((*update)->version, 101);
  ASSERT_TRUE(popup->has_value());
  EXPECT_EQ((*popup)->name, "sale");
}

TEST_F(RepositoryAnswers, ConfigIsStoredBeforeTheCallback) {
  // Created before the call, since the lines to be checked are written while the answer is
  // handled.
  test::DebugCapture capture;
  answer(
      "/api/config",
      {{"code", 0}, {"msg", "ok"}, {"data", {{"flush_country", 600}, {"effective_time", "3600"}}}});
  std::optional<int> storedSeconds;
  std::optional<ConfigModel> config;
  repository_.configRequest({}, [&](const ConfigModel& model) {
    config = model;
    // Reading the store inside the callback is the point of the test: a value found here must have
    // been saved before the callback was called. The time arrives as the text "3600" and is read
    // back as the number 3600.
    storedSeconds = storage().getEffectiveSeconds();
  });
  ASSERT_TRUE(waitUntil([&] { return config.has_value(); }));
  EXPECT_EQ(config->flush_country, 600);
  EXPECT_EQ(storedSeconds, 3600);
  // The raw line repeats the data with its keys in the order sent, and "saved" follows it.
  EXPECT_EQ(capture.startingWith("[api][config]"),
            (QStringList{R"([api][config] raw={"flush_country":600,"effective_time":"3600"})",
                         "[api][config] saved"}));
}

TEST_F(RepositoryAnswers, BulletinsAndPartners) {
  std::optional<QList<HomeMessageModel>> messages, messagesDone;
  // The read mark arrives as a number; been_read 0 becomes isRead false.
  const ordered bulletin = {{"been_read", 0},  {"describe", "d"}, {"id", 1},
                            {"subtitle", "s"}, {"title", "t"},    {"top", 1}};
  answer("/api/bulletin", {{"code", 0}, {"msg", "ok"}, {"data", ordered::array({bulletin})}});
  repository_.getMessageRequest(
      {}, [&](const auto& list) { messages = list; },
      [&](const auto& list) { messagesDone = list; });
  ASSERT_TRUE(waitUntil([&] { return messagesDone.has_value(); }));
  ASSERT_EQ(messages->size(), 1);
  EXPECT_EQ((*messages)[0].title, "t");
  EXPECT_FALSE((*messages)[0].isRead);
  EXPECT_EQ(messagesDone->size(), 1);

  messages.reset();
  messagesDone.reset();
  // Null data is an empty list and not a failure: both callbacks run, each with no entries.
  answer("/api/bulletin", {{"code", 0}, {"msg", "ok"}, {"data", nullptr}});
  repository_.getMessageRequest(
      {}, [&](const auto& list) { messages = list; },
      [&](const auto& list) { messagesDone = list; });
  ASSERT_TRUE(waitUntil([&] { return messagesDone.has_value(); }));
  ASSERT_TRUE(messages.has_value());
  EXPECT_TRUE(messages->isEmpty());
  EXPECT_TRUE(messagesDone->isEmpty());

  std::optional<QList<HomePartnerModel>> partners, partnersDone;
  // Data that is an object gives an empty list and still counts as success here. The today, line
  // and favourites lists treat the same shape as a failed read.
  answer("/api/get_partner_info", {{"code", 0}, {"msg", "ok"}, {"data", {{"id", 1}}}});
  repository_.getPatren(
      {}, [&](const auto& list) { partners = list; },
      [&](const auto& list) { partnersDone = list; });
  ASSERT_TRUE(waitUntil([&] { return partnersDone.has_value(); }));
  EXPECT_TRUE(partners->isEmpty()) << "a map is not a list";
  EXPECT_TRUE(partnersDone->isEmpty());
}

// The empty isp next to a filled operator matters to the log check below, which expects
// isp_nonempty=0.
const ordered kTodayEntry = {{"sn", "S"},        {"server", "V"},     {"ip", "5.6.7.8"},
                             {"bind_time", 1},   {"country", "US"},   {"state", "TX"},
                             {"city", "Dallas"}, {"postal", "75001"}, {"isp", ""},
                             {"operator", "Op"}, {"status", "Online"}};

TEST_F(RepositoryAnswers, TodayListAnswersAndFailures) {
  test::DebugCapture capture;
  std::vector<QString> calls;
  std::optional<QList<TodayListModel>> entries;
  answer("/v2/get_today_info",
         {{"code", 0}, {"msg", "ok"}, {"data", ordered::array({kTodayEntry})}});
  repository_.SgetTodayListRequest(
      "ENC", [&](int, const QString&) { calls.push_back("fail"); }, false,
      [&](const auto& list) {
        entries = list.records;
        calls.push_back("success");
      },
      0, [&] { calls.push_back("done"); });
  // Waits for the number of calls and not for the entries, so that the order of success and
  // completion can be compared as a whole.
  ASSERT_TRUE(waitUntil([&] { return calls.size() == 2; }));
  EXPECT_EQ(calls, (std::vector<QString>{"success", "done"}));
  ASSERT_EQ(entries->size(), 1);
  // The lines follow the call in order: type and length of the user text ("ENC" gives 3), the
  // parameters, the totals, a sample of the entries and the final count.
  EXPECT_EQ(capture.startingWith("[api][get_today_info]"),
            (QStringList{"[api][get_today_info] start type=0 user_len=3",
                         R"([api][get_today_info] params={"username":"ENC","type":0})",
                         "[api][get_today_info] isp_nonempty=0 total=1",
                         "[api][get_today_info][sample 0] ip=5.6.7.8 isp= operator=Op",
                         "[api][get_today_info] success count=1"}));
  EXPECT_EQ(
      capture.startingWith("[apiGetTodayList]"),
      QStringList{"[apiGetTodayList] domain=" + accountApiBaseUrl() + " path=/v2/get_today_info"});

  calls.clear();
  // A refused request makes three calls in a fixed order: the failure with its code, then success
  // with an empty list, then completion. Code that treats success as proof of an answer would take
  // the refusal for an empty day.
  answer("/v2/get_today_info", {{"code", 3}, {"msg", "denied"}});
  repository_.SgetTodayListRequest(
      "ENC", [&](int code, const QString&) { calls.push_back("fail " + QString::number(code)); },
      false,
      [&](const auto& list) { calls.push_back("success " + QString::number(list.records.size())); },
      3, [&] { calls.push_back("done"); });
  ASSERT_TRUE(waitUntil([&] { return calls.size() == 3; }));
  EXPECT_EQ(calls, (std::vector<QString>{"fail 3", "success 0", "done"}));
}

TEST_F(RepositoryAnswers, TodayListTimeOutIsReportedThenAnsweredEmpty) {
  // A listener whose backlog is full leaves the connection attempt pending, so the connect
  // time-out is what ends the call; a closed port would be refused at once.
  test::FullBacklogListener listener;
  // Shortened so that the time-out falls well within the test's own wait. The address set below is
  // picked up although the repository exists already, so it is read for each call.
  services_.http().setConnectTimeout(300ms);
  ::setenv("KIV_ACCOUNT_API_URL", ("http://127.0.0.1:" + std::to_string(listener.port())).c_str(),
           1);
  std::vector<QString> calls;
  repository_.SgetTodayListRequest(
      "ENC", [&](int code, const QString&) { calls.push_back("fail " + QString::number(code)); },
      false,
      [&](const auto& list) { calls.push_back("success " + QString::number(list.records.size())); },
      0, [&] { calls.push_back("done"); });
  ASSERT_TRUE(waitUntil([&] { return calls.size() == 3; }));
  EXPECT_EQ(calls, (std::vector<QString>{"fail 1004", "success 0", "done"}));
  // A transport failure has no path added to its text, unlike the errors the server reports.
  EXPECT_EQ(effects_.errors, QStringList{"Connection timed out!"});
}

TEST_F(RepositoryAnswers, TodayReportsPassEveryAnswer) {
  test::DebugCapture capture;
  int successes = 0;
  // Code -1 is still a success for the batch report: being answered at all is enough. The envelope
  // has no data and no ret_data, and the log line shows both as null.
  answer("/api/add_today_list_batch", {{"code", -1}, {"msg", "bad"}, {"ret", 2}});
  repository_.MianAddTodayListBatchRequest("[]", {}, [&] { ++successes; });
  ASSERT_TRUE(waitUntil([&] { return successes == 1; }));
  EXPECT_TRUE(effects_.errors.isEmpty());
  EXPECT_EQ(
      capture.startingWith("[AddTodayListBatch] parsed"),
      QStringList{R"([AddTodayListBatch] parsed code=-1 msg=bad ret=2 ret_data=null data=null)"});

  // Nothing is expected to listen on port 1, so the second call fails in transport. That is the
  // one kind of failure this call reports: code 9999 to the failure callback, with the success
  // count left at 1.
  std::optional<int> failure;
  ::setenv("KIV_ACCOUNT_API_URL", "http://127.0.0.1:1", 1);
  repository_.MianAddTodayListBatchRequest(
      "[]", [&](int code, const QString&) { failure = code; }, [&] { ++successes; });
  ASSERT_TRUE(waitUntil([&] { return failure.has_value(); }));
  EXPECT_EQ(*failure, 9999);
  EXPECT_EQ(successes, 1);
  EXPECT_TRUE(effects_.errors.isEmpty()) << "no overlay, not even for a transport failure";
}

TEST_F(RepositoryAnswers, SingleTodayReportFailureShowsTheOverlay) {
  test::DebugCapture capture;
  answer("/api/add_today_list", {{"code", 2}, {"msg", "exists"}});
  // The single report takes no callbacks, so a refusal can reach the user only through the
  // overlay. The batch report above stays silent in the same situation.
  repository_.MianAddTodayListRequest("1.2.3.4", "PLAIN-SN-10", "gw", "US", "TX", "D", "sid");
  ASSERT_TRUE(waitUntil([&] { return !effects_.errors.isEmpty(); }));
  EXPECT_EQ(effects_.errors, QStringList{"exists\n-add_today_list-"});
  EXPECT_EQ(capture.startingWith("[AddTodayListSingle] http fail"),
            QStringList{"[AddTodayListSingle] http fail code=2 msg=exists"});
}

TEST_F(RepositoryAnswers, FavouritesAndTheirDebugLines) {
  test::DebugCapture capture;
  std::optional<QList<FavoriteListModel>> favorites;
  // Two details drive the log check: a server made of one blank counts as empty and gets its own
  // line, and the absent status is printed as null.
  const ordered favourite = {
      {"sn", "S"},   {"server", " "}, {"ip", "1.1.1.1"},  {"country", "US"},       {"state", "TX"},
      {"city", "D"}, {"postal", "1"}, {"remark", "home"}, {"server_region", "na"}, {"type", 0}};
  answer("/api/fetch_collect_ips",
         {{"code", 0}, {"msg", "ok"}, {"data", ordered::array({favourite})}});
  repository_.getCollectListRequest(
      "ENC", {}, false, [&](const auto& list) { favorites = list; }, false);
  ASSERT_TRUE(waitUntil([&] { return favorites.has_value(); }));
  ASSERT_EQ(favorites->size(), 1);
  EXPECT_EQ(capture.startingWith("[Favorites][fetch_collect_ips]"),
            (QStringList{"[Favorites][fetch_collect_ips] request domain=" + accountApiBaseUrl() +
                             " url=" + accountApiBaseUrl() + "/api/fetch_collect_ips",
                         R"([Favorites][fetch_collect_ips] params={"username":"ENC"})",
                         "[Favorites][fetch_collect_ips] parsed count=1",
                         "[Favorites][fetch_collect_ips][sample 0] ip=1.1.1.1 sn=S server=  "
                         "region=na status=null remark=home",
                         "[Favorites][fetch_collect_ips][server_empty] ip=1.1.1.1"}));

  favorites.reset();
  // Null data hands on an empty list, also for favourites by traffic.
  answer("/api/fetch_collect_ips", {{"code", 0}, {"msg", "ok"}, {"data", nullptr}});
  repository_.getCollectListRequest(
      "ENC", {}, false, [&](const auto& list) { favorites = list; }, true);
  ASSERT_TRUE(waitUntil([&] { return favorites.has_value(); }));
  EXPECT_TRUE(favorites->isEmpty());
}

// What a list call makes of each shape its data may take. Null is an empty
// list; a list gives its entries, an unreadable one left out; an object, a
// text, a number or no data at all is a failed read ("Data parsing error",
// no list handed on as the answer).
struct ListShapeCase {
  const char* name;
  // The envelope's data; none: the envelope has no "data" key.
  std::optional<ordered> data;
  // The entries handed on, or none for a failed read.
  std::optional<int> entries;
  // Entries dropped as unreadable. Only the today list reports this number, so it is compared for
  // that call alone.
  int leftOut = 0;
};

ordered manyOf(const ordered& entry, int count) {
  ordered list = ordered::array();
  for (int i = 0; i < count; ++i) {
    ordered copy = entry;
    copy["ip"] = "10.8." + std::to_string(i / 256) + "." + std::to_string(i % 256);
    list.push_back(copy);
  }
  return list;
}

// Sends every shape of data through each of three list calls, so they have to agree on what counts
// as a list. Exactly one of the two outcomes is expected per case.
TEST_F(RepositoryAnswers, ListCallsTellAListFromAnythingElse) {
  // Large enough to show that a long list is neither cut short nor refused.
  constexpr int kHuge = 5000;
  const ordered lineEntry = {{"ip", "1.1.1.1"}, {"country", "US"}, {"city", "D"},
                             {"sn", "S"},       {"server", "V"},   {"state", "TX"}};
  const ordered favouriteEntry = {
      {"sn", "S"},   {"server", "V"}, {"ip", "1.1.1.1"},  {"country", "US"},       {"state", "TX"},
      {"city", "D"}, {"postal", "1"}, {"remark", "home"}, {"server_region", "na"}, {"type", 0}};
  // Gives three calls with different callback types one common form, so a single loop can test
  // them all. `entry` is a readable record for that path, from which the shapes are built.
  const struct Call {
    const char* path;
    ordered entry;
    // Starts the call; `answered` gets the entries (and how many were left
    // out), `failed` the failure's code and message.
    std::function<void(RequestRepository&, std::function<void(int, int)> answered,
                       std::function<void(int, QString)> failed)>
        start;
  } calls[] = {
      {"/v2/get_today_info", kTodayEntry,
       [](RequestRepository& r, auto answered, auto failed) {
         // After a failure the today call answers an empty list as well;
         // only the failure counts then.
         auto hasFailed = std::make_shared<bool>(false);
         r.SgetTodayListRequest(
             "ENC",
             [failed, hasFailed](int code, const QString& m) {
               *hasFailed = true;
               failed(code, m);
             },
             false,
             [answered, hasFailed](const ListAnswer<TodayListModel>& a) {
               // Works because the failure is reported before the empty list. With the order
               // reversed, the list would be counted as an answer.
               if (!*hasFailed) answered(int(a.records.size()), a.leftOut);
             },
             0);
       }},
      {"/v2/get_line_list", lineEntry,
       [](RequestRepository& r, auto answered, auto failed) {
         r.SgetLineListRequest(
             {.num = 10}, [failed](int code, const QString& m) { failed(code, m); }, false,
             [answered](const QList<LineModel>& lines) { answered(int(lines.size()), 0); });
       }},
      {"/api/fetch_collect_ips", favouriteEntry,
       [](RequestRepository& r, auto answered, auto failed) {
         r.getCollectListRequest(
             "ENC", [failed](int code, const QString& m) { failed(code, m); }, false,
             [answered](const QList<FavoriteListModel>& list) { answered(int(list.size()), 0); },
             false);
       }},
  };
  for (const Call& call : calls) {
    // Built anew for each call, since most shapes contain that call's own entry. The text "[]"
    // looks like an empty list but is a string, and must fail. In the case with one bad entry the
    // ip is a number: two of the three entries are handed on and one is left out.
    const ListShapeCase cases[] = {
        {"null", ordered(nullptr), 0},
        {"list", ordered::array({call.entry, call.entry}), 2},
        {"object", call.entry, std::nullopt},
        {"text", ordered("[]"), std::nullopt},
        {"number", ordered(5), std::nullopt},
        {"no data", std::nullopt, std::nullopt},
        {"one bad entry", ordered::array({call.entry, ordered{{"ip", 7}}, call.entry}), 2, 1},
        {"huge", manyOf(call.entry, kHuge), kHuge},
    };
    for (const ListShapeCase& c : cases) {
      SCOPED_TRACE(std::string(call.path) + " " + c.name);
      ordered envelope = {{"code", 0}, {"msg", "ok"}};
      // Left out altogether for the case without data: an absent key is a failed read, whereas
      // null is an empty list.
      if (c.data) envelope["data"] = *c.data;
      answer(call.path, envelope);
      effects_.errors.clear();
      std::optional<std::pair<int, int>> answered;
      std::optional<std::pair<int, QString>> failed;
      call.start(
          repository_,
          [&](int entries, int leftOut) {
            answered = {entries, leftOut};
          },
          [&](int code, QString message) {
            failed = {code, message};
          });
      // Either outcome ends the wait, so a wrong one is reported by the checks below at once and
      // not as a time-out.
      ASSERT_TRUE(waitUntil([&] { return answered || failed; }));
      if (c.entries) {
        ASSERT_TRUE(answered.has_value()) << (failed ? failed->second.toStdString() : "");
        EXPECT_FALSE(failed.has_value());
        EXPECT_EQ(answered->first, *c.entries);
        // Converted to std::string to compare the characters; two char pointers would only compare
        // addresses.
        if (std::string(call.path) == "/v2/get_today_info") {
          EXPECT_EQ(answered->second, c.leftOut);
        }
      } else {
        EXPECT_FALSE(answered.has_value()) << "no list from an answer that holds none";
        ASSERT_TRUE(failed.has_value());
        EXPECT_EQ(failed->first, NetError::kUnreadable);
        // The user sees one and the same message for every unusable shape.
        EXPECT_EQ(failed->second, "Data parsing error");
      }
    }
  }
}

TEST_F(RepositoryAnswers, BatchLineListIsAudited) {
  test::DebugCapture capture;
  // All fields but the address are equal, so two lines are duplicates exactly when the same
  // address is passed.
  const auto lineJson = [](const char* ip) {
    return ordered{{"ip", ip},  {"country", "US"}, {"city", "D"},
                   {"sn", "S"}, {"server", "V"},   {"state", "TX"}};
  };
  answer(
      "/v2/get_line_list",
      {{"code", 0},
       {"msg", "ok"},
       {"data", ordered::array({lineJson("1.1.1.1"), lineJson("1.1.1.1"), lineJson("2.2.2.2")})}});
  std::optional<QList<LineModel>> lines;
  repository_.BatchgetLineListRequest(lineQuery(), {}, false, [&](const auto& l) { lines = l; });
  ASSERT_TRUE(waitUntil([&] { return lines.has_value(); }));
  // The audit only writes to the log. The list reaches the caller with its duplicate, so a caller
  // that needs distinct addresses has to sort them out itself.
  EXPECT_EQ(lines->size(), 3);
  EXPECT_EQ(capture.startingWith("[apiGetLineList]"),
            QStringList{"[apiGetLineList][Batch] domain=" + lineApiBaseUrl() +
                        " path=/v2/get_line_list num=5"});
  EXPECT_EQ(capture.startingWith("[BatchgetLineListRequest]"),
            (QStringList{"[BatchgetLineListRequest] WARNING: returned 3 < requested 5",
                         "[BatchgetLineListRequest] duplicate IPs=1",
                         "[BatchgetLineListRequest] dup ip=1.1.1.1, count=2"}));
}

TEST_F(RepositoryAnswers, PostalTableIsStored) {
  std::optional<KeyedLists<PostalModel>> table;
  // A flat list with a number and a repeated code: 94016 becomes text, the second "10001" is
  // dropped, and all codes go under the single key "__all__".
  answer("/v2/get_zip_list",
         {{"code", 0}, {"msg", "ok"}, {"data", ordered::array({"10001", 94016, "10001"})}});
  repository_.getZipListRequest([&](const auto& t) { table = t; });
  ASSERT_TRUE(waitUntil([&] { return table.has_value(); }));
  ASSERT_EQ(table->size(), 1);
  EXPECT_EQ(table->first().first, "__all__");
  // Compared as text, so the order of the codes and the exact form written to the store are fixed
  // as well.
  EXPECT_EQ(storage().readSetting(setting::kPostalJson),
            QString(R"({"__all__":[{"name":"10001"},{"name":"94016"}]})"));

  table.reset();
  // A successful answer without data isn't ignored: the stored table is replaced by an empty one.
  // Only a failed request leaves the store as it was.
  answer("/v2/get_zip_list", {{"code", 0}, {"msg", "ok"}});
  repository_.getZipListRequest([&](const auto& t) { table = t; });
  ASSERT_TRUE(waitUntil([&] { return table.has_value(); }));
  EXPECT_TRUE(table->isEmpty());
  EXPECT_EQ(storage().readSetting(setting::kPostalJson), QString("{}"));
}

TEST_F(RepositoryAnswers, FailedPostalRequestStoresNothing) {
  bool called = false;
  answer("/v2/get_zip_list", {{"code", -1}, {"msg", "down"}});
  repository_.getZipListRequest([&](const auto&) { called = true; });
  // Nothing is supposed to happen, so there is no event to wait for; the test waits for the
  // request and then gives the event loop time to deliver a stray callback.
  settle("/v2/get_zip_list");
  EXPECT_FALSE(called);
  // The setting is absent altogether, not "{}", which is what an empty but successful answer would
  // write.
  EXPECT_FALSE(storage().readSetting(setting::kPostalJson).has_value());
  EXPECT_TRUE(effects_.errors.isEmpty()) << "without a failure callback nothing is shown";
}

TEST_F(RepositoryAnswers, AreaAndIspTables) {
  bool areaDone = false;
  const ordered areas = ordered::array({{{"code", "US"}, {"name", "United States"}}});
  answer("/v2/get_area_list", {{"code", 0}, {"msg", "ok"}, {"data", areas}});
  repository_.getCountryListRequest([&] { areaDone = true; });

  std::optional<KeyedLists<IspModel>> isps;
  // The ISP table arrives as a string that holds JSON and has to be parsed a second time. Of its
  // four entries the object and the text "Cox" fall together, the 7 is dropped and "AT&T" remains,
  // which makes two.
  answer("/v2/get_asn_list",
         {{"code", 0}, {"msg", "ok"}, {"data", R"({"US":[{"isp":"Cox"},"Cox",7,"AT&T"]})"}});
  repository_.getIspListRequest([&](const auto& t) { isps = t; });

  ASSERT_TRUE(waitUntil([&] { return areaDone && isps.has_value(); }));
  // The area table is stored as received, key order included; the comparison depends on `ordered`,
  // because plain nlohmann JSON sorts its keys.
  EXPECT_EQ(storage().readSetting(setting::kAreaJson), QString::fromStdString(areas.dump()));
  ASSERT_EQ(isps->size(), 1);
  EXPECT_EQ(isps->first().second.size(), 2);
  EXPECT_EQ(isps->first().second[1].code, "AT&T");
}

// Against the stand-in's own endpoints: every call gets a well-formed
// answer that its reader accepts, and the stored tables read back.
class RepositoryAgainstStandin : public RepositoryTest {
 protected:
  // Signs in with a real request and then stores the result itself, since the calls that follow
  // take the session from the store. GoogleTest's ASSERT macros need a function returning void, so
  // a failed login gives back an empty record, and the callers check login.info before using it.
  LoginModel signInForReal() {
    std::optional<LoginModel> login;
    repository_.login("alice@example.com", "secret-pw", {},
                      [&](const LoginModel& m) { login = m; });
    EXPECT_TRUE(waitUntil([&] { return login.has_value(); }));
    if (!login) return {};
    storage().saveLoginModel(*login);
    storage().saveIsLogin(true);
    return *login;
  }

  test::StandinProvider provider_;
};

TEST_F(RepositoryAgainstStandin, EveryCallGetsAWellFormedAnswer) {
  test::DebugCapture capture;
  const LoginModel login = signInForReal();
  ASSERT_TRUE(login.info.has_value());
  ASSERT_TRUE(login.session_id.has_value());
  // The list calls take the user name in encrypted form, so it is prepared once here.
  const QString user = CryptoUtils::tavroskEncrypto(login.info->username);

  std::optional<ConfigModel> config;
  std::optional<std::optional<UpdateModel>> update;
  std::optional<std::optional<PopupModel>> popup;
  std::optional<QList<HomeMessageModel>> messages;
  std::optional<QList<HomePartnerModel>> partners;
  std::optional<QString> ip;
  std::optional<int> ipBalance, flowBalance;
  std::optional<QList<TodayListModel>> today;
  std::optional<QList<FavoriteListModel>> favourites;
  std::optional<KeyedLists<PostalModel>> postal;
  std::optional<KeyedLists<IspModel>> isps;
  bool areas = false;
  // From here on all calls are started without waiting in between, so their answers may arrive in
  // any order; each therefore has its own variable.
  repository_.configRequest({}, [&](const ConfigModel& m) { config = m; });
  repository_.checkUpdateRequest(
      {}, [&](const auto& u) { update = u; }, "1");
  repository_.popupRequest({}, [&](const auto& p) { popup = p; });
  repository_.getMessageRequest({}, {}, [&](const auto& l) { messages = l; });
  repository_.getPatren({}, {}, [&](const auto& l) { partners = l; });
  repository_.checkIpRequest({}, false, [&](const QString& value) { ip = value; });
  // The count is taken from the closing callback, which also runs after a failure and then gives
  // 0. The check for 1000 below rules that out.
  repository_.getIpsNumberRequest({}, false, {}, [&](int n) { ipBalance = n; });
  repository_.getFlowNumberRequest({}, false, {}, [&](int n) { flowBalance = n; });
  repository_.SgetTodayListRequest(
      user, {}, false, [&](const auto& l) { today = l.records; }, 0);
  repository_.getCollectListRequest(
      user, {}, false, [&](const auto& l) { favourites = l; }, false);
  repository_.getZipListRequest([&](const auto& t) { postal = t; });
  repository_.getIspListRequest([&](const auto& t) { isps = t; });
  repository_.getCountryListRequest([&] { areas = true; });
  // A single wait covers all thirteen results; if it runs out, the captured log is printed to show
  // which call got stuck.
  ASSERT_TRUE(waitUntil([&] {
    return config && update && popup && messages && partners && ip && ipBalance && flowBalance &&
           today && favourites && postal && isps && areas;
  })) << capture.lines().join('\n').toStdString();

  EXPECT_EQ(*ip, "127.0.0.1");
  EXPECT_EQ(*ipBalance, 1000);
  EXPECT_TRUE(storage().getConfigModel().has_value());
  EXPECT_FALSE(postal->isEmpty());
  // Says only that something was parsed; the two checks that follow go on to read the stored text
  // back, which would catch a form the readers can't use.
  EXPECT_FALSE(isps->isEmpty());
  // The stored tables are read back by the location readers.
  EXPECT_FALSE(storage().getPostalJsonMap().value_or(KeyedLists<PostalModel>()).isEmpty());
  EXPECT_FALSE(storage().getAreaJsonList().value_or(QList<CountryModel>()).isEmpty());
  // The capture began before the sign-in, so this covers the login's answer as well.
  EXPECT_TRUE(capture.startingWith("[api] unusable answer").isEmpty())
      << capture.startingWith("[api] unusable answer").join('\n').toStdString();
  EXPECT_TRUE(effects_.errors.isEmpty()) << effects_.errors.join('\n').toStdString();
}

TEST_F(RepositoryAgainstStandin, FavouriteRoundTripAndTodayReport) {
  const LoginModel login = signInForReal();
  ASSERT_TRUE(login.info.has_value());
  const QString user = CryptoUtils::tavroskEncrypto(login.info->username);

  std::optional<QList<LineModel>> lines;
  // The user goes in encrypted, the password as the login returned it. With num set to 1 the list
  // must hold exactly one line, which the rest of the test then follows.
  repository_.SgetLineListRequest({.user = user, .pwd = login.info->pwd, .country = "US", .num = 1},
                                  {}, false, {}, [&](const auto& l) { lines = l; });
  ASSERT_TRUE(waitUntil([&] { return lines.has_value(); }));
  ASSERT_EQ(lines->size(), 1);
  const LineModel line = lines->first();
  // Listing a line makes it nobody's: it is the account's once extracted.
  provider_.extract(login.info->username.toStdString(), line.ip.toStdString(),
                    CryptoUtils::tavroskDecrypto(line.sn).toStdString());

  std::optional<Json> added;
  repository_.addCollectRequest(line.ip, line.sn, {}, [&](const Json& data) { added = data; });
  // Each step waits for the one before, because the favourites can show the line only after it was
  // added.
  ASSERT_TRUE(waitUntil([&] { return added.has_value(); }));

  std::optional<QList<FavoriteListModel>> favourites;
  repository_.getCollectListRequest(
      user, {}, false, [&](const auto& l) { favourites = l; }, false);
  ASSERT_TRUE(waitUntil([&] { return favourites.has_value(); }));
  ASSERT_EQ(favourites->size(), 1);
  EXPECT_EQ(favourites->first().ip, line.ip);

  std::optional<Json> removed;
  repository_.delCollectRequest(line.ip, line.sn, [&](const Json& data) { removed = data; });
  ASSERT_TRUE(waitUntil([&] { return removed.has_value(); }));

  // A reported line shows up in the account's today list.
  provider_.standin().requestLog().clear();
  // The serial number is passed on encrypted but the server is decrypted first: the call decrypts
  // only the serial number itself.
  repository_.MianAddTodayListRequest(line.ip, line.sn, CryptoUtils::tavroskDecrypto(line.server),
                                      line.country, line.state, line.city, "sid-1");
  // The report has no callback. Waiting until the provider has logged it keeps the list request
  // below from overtaking it.
  ASSERT_TRUE(provider_.requestFor("/api/add_today_list").has_value());
  std::optional<QList<TodayListModel>> today;
  // Type 3 is the type the report was filed under, as its form carries ttype 3.
  repository_.SgetTodayListRequest(
      user, {}, false, [&](const auto& l) { today = l.records; }, 3);
  ASSERT_TRUE(waitUntil([&] { return today.has_value(); }));
  ASSERT_EQ(today->size(), 1);
  EXPECT_EQ(today->first().ip, line.ip);
  EXPECT_TRUE(effects_.errors.isEmpty()) << effects_.errors.join('\n').toStdString();
}

}  // namespace
}  // namespace kiv::ui
