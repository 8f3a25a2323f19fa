// The stand-in provider's endpoints that the user interface calls, over real sockets on
// loopback: the exact JSON types of every answer, sign-in and sessions, registration and
// the browser sign-in, favourites, the today list, the static IPs, balances, the location
// tables, the configured offers, the request log and the standin program's demo account.
#include "standin/account_day.h"
#include "standin/provider_envelope.h"
#include "standin/standin.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lib/tavrosk/tavrosk.h"
#include "settings/runtime_settings.h"
#include "support/http_call.h"
#include "support/ports.h"
#include "support/process.h"

// Named, so that this file's helpers do not meet standin_test.cpp's of the
// same names in the program both are compiled into.
namespace ui_api {
namespace {

using namespace kiv::standin;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using Fields = std::vector<std::pair<std::string, std::string>>;

// The one account testOptions() configures, so sign-ins, line requests and charges in these tests
// use it unless they add another. The request log test searches every log entry for kPassword as
// plain text, so a password that is also part of a path, header or field name would make that test
// fail.
constexpr char kUser[] = "alice";
constexpr char kPassword[] = "secret";
// Compared whole, after parsing, with the answer to each request that has no open session. Json
// keeps insertion order and its comparison takes that order into account, so the keys must come as
// code, msg, data.
constexpr char kPleaseLogin[] = R"({"code":-1,"msg":"please login","data":null})";

const std::string& key() { return kiv::settings::cipherKey(); }
std::string encipher(const std::string& text) { return kiv::tavrosk::TkEncode(text, key()); }
std::string text(const Json& value) { return value.get<std::string>(); }
// Takes the JSON value straight from an answer; text() throws if it is not a string. Serials are
// compared through this rather than as ciphertext, since the same serial may have been enciphered
// more than once on its way to a list.
std::string decipher(const Json& value) { return kiv::tavrosk::TkDecode(text(value), key()); }

// ---------------------------------------------------------------------------------------
// JSON shapes: each key with the JSON type the user interface's reader demands.

enum class Kind { Text, Int, Real, Bool, Object, List };
using Shape = std::vector<std::pair<std::string, Kind>>;

bool hasKind(const Json& value, Kind kind) {
  switch (kind) {
    case Kind::Text:
      return value.is_string();
    case Kind::Int:
      return value.is_number_integer();
    case Kind::Real:
      return value.is_number_float();
    case Kind::Bool:
      return value.is_boolean();
    case Kind::Object:
      return value.is_object();
    case Kind::List:
      return value.is_array();
  }
  // Reached only with a value outside the enum; the switch has a case for each kind, so a new kind
  // needs its own case or every field of that kind fails here.
  return false;
}

// Checks that each named field is there with its type. Keys beyond the shape are accepted. A
// failed ASSERT leaves this function alone, so the caller goes on with its next record; the text
// in "where" then tells which endpoint or location failed.
void expectShape(const Json& record, const Shape& shape, const std::string& where) {
  ASSERT_TRUE(record.is_object()) << where << ": " << record.dump();
  for (const auto& [name, kind] : shape) {
    // Must stop here when the key is absent: record is const, and reading a missing key of a const
    // Json with [] is not allowed.
    ASSERT_TRUE(record.contains(name)) << where << " lacks \"" << name << "\": " << record.dump();
    EXPECT_TRUE(hasKind(record[name], kind))
        << where << "." << name << " = " << record[name].dump();
  }
}

// The same model answers a login, a registration and a completed browser sign-in. Here "info" need
// only be an object; its own fields are in kLoginInfo, because expectShape doesn't descend into
// nested records.
const Shape kLoginModel{
    {"info", Kind::Object},       {"inviter_url", Kind::Text}, {"ip", Kind::Text},
    {"pay_desk_url", Kind::Text}, {"s", Kind::Text},           {"session_id", Kind::Text},
    {"referral_url", Kind::Text}, {"balance", Kind::Int}};
// "total_money" is a Real, so even a whole amount has to be written with a fraction, as 0.0, while
// "ip_nums" and "level" must come without one.
const Shape kLoginInfo{{"areas", Kind::Text},      {"email", Kind::Text},    {"ip_nums", Kind::Int},
                       {"level", Kind::Int},       {"username", Kind::Text}, {"pwd", Kind::Text},
                       {"total_money", Kind::Real}};
// Number-like settings come in two forms: the flush intervals and "time" are JSON integers, but
// "effective_time" and "return_ip_time" are digits in a string, such as "86400". Changing one form
// into the other breaks the reader even though the value is the same.
const Shape kConfig{{"api_check_type", Kind::Bool},
                    {"api_show", Kind::Bool},
                    {"area_json", Kind::Text},
                    {"email", Kind::Text},
                    {"flush_country", Kind::Int},
                    {"flush_today", Kind::Int},
                    {"isp_json", Kind::Text},
                    {"postal_json", Kind::Text},
                    {"s5_help_url", Kind::Text},
                    {"telegram", Kind::Text},
                    {"time", Kind::Int},
                    {"today_list", Kind::Bool},
                    {"ucenter_url", Kind::Text},
                    {"verify_domian", Kind::Text},
                    {"website", Kind::Text},
                    {"country_url", Kind::Text},
                    {"effective_time", Kind::Text},
                    {"check_ip_url", Kind::Text},
                    {"guide_url", Kind::Text},
                    {"return_ip_time", Kind::Text},
                    {"s5_app_url", Kind::Text},
                    {"ip_price_image_url", Kind::Text},
                    {"flow_price_image_url", Kind::Text}};
// "bind_time" is Unix seconds as text, "type" an integer and "usable" a real boolean.
// "expire_time" is a Real here but an Int in kStaticLine, so the two records can't share a writer
// for that field.
const Shape kTodayItem{{"sn", Kind::Text},          {"server", Kind::Text},
                       {"ip", Kind::Text},          {"bind_time", Kind::Text},
                       {"country", Kind::Text},     {"state", Kind::Text},
                       {"city", Kind::Text},        {"postal", Kind::Text},
                       {"username", Kind::Text},    {"name", Kind::Text},
                       {"continent", Kind::Text},   {"iso", Kind::Text},
                       {"session_id", Kind::Text},  {"type", Kind::Int},
                       {"status", Kind::Text},      {"usable", Kind::Bool},
                       {"area", Kind::Text},        {"isp", Kind::Text},
                       {"online", Kind::Text},      {"forward", Kind::Text},
                       {"expire_time", Kind::Real}, {"server_region", Kind::Text},
                       {"operator", Kind::Text},    {"pool_tag", Kind::Text}};
// Close to kTodayItem but not the same: a favourite adds "ping", "remark" and "server_ip" and has
// neither "usable" nor "expire_time". A field added to one of the two records has to be considered
// for the other separately.
const Shape kFavourite{
    {"sn", Kind::Text},       {"server", Kind::Text},        {"ip", Kind::Text},
    {"ping", Kind::Text},     {"country", Kind::Text},       {"state", Kind::Text},
    {"city", Kind::Text},     {"area", Kind::Text},          {"isp", Kind::Text},
    {"postal", Kind::Text},   {"online", Kind::Text},        {"forward", Kind::Text},
    {"remark", Kind::Text},   {"server_region", Kind::Text}, {"bind_time", Kind::Text},
    {"username", Kind::Text}, {"name", Kind::Text},          {"continent", Kind::Text},
    {"iso", Kind::Text},      {"server_ip", Kind::Text},     {"session_id", Kind::Text},
    {"type", Kind::Int},      {"status", Kind::Text},        {"operator", Kind::Text},
    {"pool_tag", Kind::Text}};
const Shape kBulletin{{"been_read", Kind::Int}, {"describe", Kind::Text}, {"id", Kind::Int},
                      {"subtitle", Kind::Text}, {"title", Kind::Text},    {"top", Kind::Int}};
const Shape kPartner{{"id", Kind::Int},
                     {"name", Kind::Text},
                     {"img", Kind::Text},
                     {"jump_url", Kind::Text},
                     {"create_time", Kind::Int}};
const Shape kStaticLine{{"id", Kind::Int},           {"isp", Kind::Text},
                        {"ip", Kind::Text},          {"region", Kind::Text},
                        {"charge_type", Kind::Text}, {"quantity", Kind::Int},
                        {"expire_time", Kind::Int}};
// Country, state and city nest through their lists. expectShape sees that a list is there but not
// what it holds, so the location test walks the three levels and applies one shape at each.
const Shape kCountry{{"code", Kind::Text}, {"name", Kind::Text}, {"state_list", Kind::List}};
const Shape kState{{"code", Kind::Text}, {"name", Kind::Text}, {"city_list", Kind::List}};
const Shape kCity{{"code", Kind::Text}, {"name", Kind::Text}};
// "force_update" is text, not a boolean. The tests see "true" and "false" from the offers picked
// by name and "0" in an offer set by hand; the shape accepts any string.
const Shape kUpdate{{"desc", Kind::Text},         {"down_url", Kind::Text},
                    {"force_update", Kind::Text}, {"show_version", Kind::Text},
                    {"version", Kind::Int},       {"download_path", Kind::Text},
                    {"exec_type", Kind::Text},    {"website_domain", Kind::Text}};
const Shape kPopup{{"id", Kind::Int},    {"img", Kind::Text},      {"left_img", Kind::Text},
                   {"name", Kind::Text}, {"jump_url", Kind::Text}, {"jump_type", Kind::Text},
                   {"place", Kind::Text}};

// ---------------------------------------------------------------------------------------

enum class Api { Account, Line };
// Whether an EndpointCase sends the token of the sign-in made for that case. None becomes an empty
// string, for which post() leaves the header out.
enum class Session { None, Own };

// Builds "a=1&b=2" from the fields in the order given; names and values are both escaped, so an
// "&" or "=" inside a value can't split it. No fields give an empty body.
std::string urlEncoded(const Fields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += kiv::test::urlEncode(name) + "=" + kiv::test::urlEncode(value);
  }
  return body;
}

// Each field becomes one part, and the last delimiter has two extra dashes to end the body. The
// boundary must be the one post() names in its content type. Values go in unescaped, so a value
// must not contain the boundary line.
std::string multipart(const Fields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    body += "--ui-api-boundary\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
            value + "\r\n";
  }
  return body + "--ui-api-boundary--\r\n";
}

StandinOptions testOptions() {
  StandinOptions options;
  options.gateways = {{"127.0.0.1", 0}};
  options.staticHosts = {{kiv::test::uniqueLoopbackAddress(), kStaticHostPort}};
  options.accounts = {{kUser, kPassword}};
  options.threads = 2;
  return options;
}

class UiApi : public ::testing::Test {
 protected:
  explicit UiApi(StandinOptions options = testOptions()) : standin_(std::move(options)) {
    standin_.start();
  }

  // A form POST as the user interface sends it, with the session in "session-id".
  Json post(Api api, const std::string& path, const Fields& form = {},
            const std::string& session = {}, bool asMultipart = false) {
    std::map<std::string, std::string> headers{{"platform", "mac"}, {"version", "100"}};
    // An empty session means no header at all, not a header with an empty value. The tests of
    // refused requests rely on this for their case of a missing session.
    if (!session.empty()) headers["session-id"] = session;
    // The account endpoints and the line endpoints listen on separate ports, so a path posted to
    // the wrong Api is not the endpoint the test means.
    const auto port = api == Api::Account ? standin_.accountApiPort() : standin_.lineApiPort();
    const auto answer =
        kiv::test::httpRequest("POST", port, path, asMultipart ? multipart(form) : urlEncoded(form),
                               asMultipart ? "multipart/form-data; boundary=ui-api-boundary"
                                           : "application/x-www-form-urlencoded",
                               "127.0.0.1", headers);
    // Refusals are answered with HTTP 200 too and show in "code". Tests that expect another
    // status, such as 400 or 404, call the HTTP helpers directly instead of post().
    EXPECT_EQ(answer.status, 200) << path << " " << answer.error;
    EXPECT_TRUE(answer.contentType.starts_with("application/json")) << path;
    // Parsing with exceptions off gives a discarded value for a bad body, so the failure below can
    // show the path and the text that was received.
    auto json = Json::parse(answer.body, nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << path << ": " << answer.body;
    return json;
  }

  Json account(const std::string& path, const Fields& form = {}, const std::string& session = {}) {
    return post(Api::Account, path, form, session);
  }

  // Signs in and returns the session token that the signed-in endpoints want. A refused login has
  // null as its "data", and value() throws on null, so the test ends there; the empty default
  // covers only a record without the key.
  std::string signIn(const std::string& user = kUser, const std::string& password = kPassword) {
    const auto answer = account("/api/login", {{"username", user}, {"password", password}});
    EXPECT_EQ(answer["code"], 0) << answer.dump();
    return answer["data"].value("session_id", "");
  }

  // Lines handed out to alice, as the user interface asks for them.
  Json lineList(int num) {
    const auto answer = post(Api::Line, "/v2/get_line_list",
                             {{"user", encipher(kUser)},
                              {"pwd", encipher(kPassword)},
                              {"country", "US"},
                              {"state", ""},
                              {"city", ""},
                              {"isp", ""},
                              {"postal", ""},
                              {"startip", ""},
                              {"endip", ""},
                              {"num", std::to_string(num)}});
    EXPECT_EQ(answer["code"], 0) << answer.dump();
    return answer["data"];
  }

  // Lists the account's day for one type: "0" gives lines extracted through the gateway, "3" the
  // traffic lines reported with "ttype" 3. A line of one type does not show up under the other.
  Json today(const std::string& session, const std::string& type) {
    const auto answer =
        account("/v2/get_today_info", {{"username", encipher(kUser)}, {"type", type}}, session);
    EXPECT_EQ(answer["code"], 0) << answer.dump();
    return answer["data"];
  }

  // The gateway's charge of a line handed out to alice, as the engine makes
  // it when it binds the line: the upstream user name carries the line.
  AccountDay::Charge extract(const Json& line, const std::string& user = kUser) {
    // Serial and server are enciphered in the line list but plain in the user name. For alice and
    // a line in dallas, TX with serial SN-900001 on gw-1, the name is
    // "alice-US-dallas-SN-900001-gw-1-sid-86400-TX-" followed by the IP and the fixed tail. Serial
    // and server contain dashes themselves, so the name can't be cut at every dash. The "sid" part
    // comes back as the entry's session_id.
    return standin_.day().charge(user + "-" + text(line["country"]) + "-" + text(line["city"]) +
                                 "-" + decipher(line["sn"]) + "-" + decipher(line["server"]) +
                                 "-sid-86400-" + text(line["state"]) + "-" + text(line["ip"]) +
                                 "-0-0-0-0--1-AUTH");
  }

  // Without a type the endpoint gives the favourites of extracted lines; "flow" asks for the
  // traffic ones. The two lists are not mixed, so a test that looks for a traffic favourite has to
  // pass true.
  Json favourites(const std::string& session, bool traffic = false) {
    Fields form{{"username", encipher(kUser)}};
    if (traffic) form.emplace_back("type", "flow");
    const auto answer = account("/api/fetch_collect_ips", form, session);
    EXPECT_EQ(answer["code"], 0) << answer.dump();
    return answer["data"];
  }

  // Tests talk to it over HTTP through the helpers above and also reach into it directly, to set
  // balances, mark a device, slow a path or compare an answer with the state behind it.
  Standin standin_;
};

// ---------------------------------------------------------------------------------------
// Every endpoint: code, payload key and the JSON type of each field.

enum class Payload { Null, Record, ListOfRecords, MapOfListsOfRecords };

// One row of the table below. payloadKey is there because the static lines answer under "ret_data"
// while the other rows use "data". The shape is ignored for Payload::Null; for the two list
// payloads it describes one record, not the list.
struct EndpointCase {
  const char* name;
  Api api;
  const char* path;
  Fields form;
  Session session;
  int code;
  const char* payloadKey;
  Payload payload;
  Shape shape;
};

class EveryEndpoint : public UiApi, public ::testing::WithParamInterface<EndpointCase> {};

TEST_P(EveryEndpoint, AnswersWithTheTypesTheUserInterfaceReads) {
  const auto& test = GetParam();
  // Something in every list: lines extracted, one of them a favourite.
  const auto session = signIn();
  const auto lines = lineList(2);
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& line : lines) ASSERT_EQ(extract(line), AccountDay::Charge::Extracted);
  // The line has to be extracted before this, because a line outside today's list can't become a
  // favourite. The serial goes back as it came from the line list, still enciphered.
  const Fields favourite{{"ip", text(lines[0]["ip"])}, {"sn", text(lines[0]["sn"])}};
  ASSERT_EQ(account("/api/add_collect_ip", favourite, session)["code"], 0);

  const auto answer =
      post(test.api, test.path, test.form, test.session == Session::Own ? session : std::string());
  ASSERT_TRUE(answer.is_object());
  // Success is not 0 everywhere: logout answers 1, no update 2, and a pending browser sign-in or a
  // missing advert -1. The table gives each row's code, so check it there before treating a
  // non-zero code as a failure.
  EXPECT_EQ(answer["code"], test.code) << answer.dump();
  EXPECT_TRUE(answer.contains("msg")) << answer.dump();
  // Checked before reading, because answer is const and a missing key can't be read from it with
  // []. It also tells a payload that is null from one that was left out.
  ASSERT_TRUE(answer.contains(test.payloadKey)) << answer.dump();
  const auto& payload = answer[test.payloadKey];
  switch (test.payload) {
    case Payload::Null:
      EXPECT_TRUE(payload.is_null()) << payload.dump();
      break;
    case Payload::Record:
      expectShape(payload, test.shape, test.path);
      break;
    case Payload::ListOfRecords:
      ASSERT_TRUE(payload.is_array()) << payload.dump();
      // Without this an empty list would pass, as the loop below would have no record to check. It
      // is the reason lines are extracted and a favourite is added first.
      EXPECT_FALSE(payload.empty());
      for (const auto& record : payload) expectShape(record, test.shape, test.path);
      break;
    case Payload::MapOfListsOfRecords:
      ASSERT_TRUE(payload.is_object()) << payload.dump();
      EXPECT_FALSE(payload.empty());
      // Tables keyed by location, each entry holding a list. Only the table as a whole must be
      // non-empty here; that each location has entries is checked in the location test.
      for (const auto& [location, list] : payload.items()) {
        ASSERT_TRUE(list.is_array()) << location;
        for (const auto& record : list) expectShape(record, test.shape, location);
      }
      break;
  }
}

// A traffic line as the program reports it, with the serial in plain text. The today list test
// looks for these exact values again, so changing one here means changing it there.
const Fields kReport{{"ip", "10.200.0.1"},    {"sn", "SN-900001"}, {"server", "gw-1"},
                     {"country", "US"},       {"state", "TX"},     {"city", "dallas"},
                     {"sessionId", "abc123"}, {"ttype", "3"}};

// The last argument names each test after its row, so a failure reads as ".../login" rather than
// ".../0". The test framework accepts only letters, digits and underscores in these names and
// wants each one unique.
INSTANTIATE_TEST_SUITE_P(
    Standin, EveryEndpoint,
    ::testing::Values(
        EndpointCase{"login",
                     Api::Account,
                     "/api/login",
                     {{"username", kUser}, {"password", kPassword}},
                     Session::None,
                     0,
                     "data",
                     Payload::Record,
                     kLoginModel},
        EndpointCase{"captcha",
                     Api::Account,
                     "/api/getCaptcha",
                     {},
                     Session::None,
                     0,
                     "data",
                     Payload::Record,
                     {{"img", Kind::Text}, {"captchaId", Kind::Text}}},
        EndpointCase{"browser_sign_in_pending",
                     Api::Account,
                     "/api/google_login_status",
                     {{"device", "device-without-sign-in"}},
                     Session::None,
                     -1,
                     "data",
                     Payload::Null,
                     {}},
        EndpointCase{
            "logout", Api::Account, "/api/logout", {}, Session::Own, 1, "data", Payload::Null, {}},
        EndpointCase{"ip_balance",
                     Api::Account,
                     "/api/get_ip_balance",
                     {},
                     Session::Own,
                     0,
                     "data",
                     Payload::Record,
                     {{"ip_num", Kind::Int}}},
        EndpointCase{"flow_balance",
                     Api::Account,
                     "/api/get_flow_balance",
                     {},
                     Session::Own,
                     0,
                     "data",
                     Payload::Record,
                     {{"balance", Kind::Int}}},
        EndpointCase{"config",
                     Api::Account,
                     "/api/config",
                     {},
                     Session::None,
                     0,
                     "data",
                     Payload::Record,
                     kConfig},
        EndpointCase{"no_update",
                     Api::Account,
                     "/api/check_update",
                     {{"version", "100"}},
                     Session::None,
                     2,
                     "data",
                     Payload::Null,
                     {}},
        EndpointCase{"no_advert",
                     Api::Account,
                     "/api/advert",
                     {{"pos", "1"}},
                     Session::None,
                     -1,
                     "data",
                     Payload::Null,
                     {}},
        EndpointCase{"bulletins",
                     Api::Account,
                     "/api/bulletin",
                     {},
                     Session::None,
                     0,
                     "data",
                     Payload::ListOfRecords,
                     kBulletin},
        EndpointCase{"partners",
                     Api::Account,
                     "/api/get_partner_info",
                     {},
                     Session::None,
                     0,
                     "data",
                     Payload::ListOfRecords,
                     kPartner},
        EndpointCase{"feedback",
                     Api::Account,
                     "/api/feedback",
                     {{"name", "Alice"}, {"content", "Works well"}, {"email", "a@b.example"}},
                     Session::None,
                     0,
                     "data",
                     Payload::Null,
                     {}},
        EndpointCase{"cd_key",
                     Api::Account,
                     "/user/exchange_ent_cdk_to_ip",
                     {{"cdk", "KIV-DEMO-0100"}},
                     Session::Own,
                     0,
                     "data",
                     Payload::Record,
                     {{"ip_num", Kind::Int}}},
        EndpointCase{"check_ip",
                     Api::Account,
                     "/api/check_ip",
                     {},
                     Session::None,
                     0,
                     "data",
                     Payload::Record,
                     {{"ip", Kind::Text}}},
        EndpointCase{"today_info",
                     Api::Account,
                     "/v2/get_today_info",
                     {{"type", "0"}},
                     Session::Own,
                     0,
                     "data",
                     Payload::ListOfRecords,
                     kTodayItem},
        EndpointCase{"add_today_list",
                     Api::Account,
                     "/api/add_today_list",
                     kReport,
                     Session::Own,
                     0,
                     "data",
                     Payload::Null,
                     {}},
        EndpointCase{"add_today_list_batch",
                     Api::Account,
                     "/api/add_today_list_batch",
                     {{"data", R"([{"city":"dallas","country":"US","ip":"10.200.0.2",)"
                               R"("server":"gw-1","session_id":"s1","sn":"SN-900002",)"
                               R"("state":"TX","ttype":"3"}])"}},
                     Session::Own,
                     0,
                     "data",
                     Payload::Record,
                     {{"count", Kind::Int}}},
        EndpointCase{"favourites",
                     Api::Account,
                     "/api/fetch_collect_ips",
                     {},
                     Session::Own,
                     0,
                     "data",
                     Payload::ListOfRecords,
                     kFavourite},
        EndpointCase{"static_lines",
                     Api::Account,
                     "/api/get_static_line",
                     {},
                     Session::Own,
                     0,
                     "ret_data",
                     Payload::ListOfRecords,
                     kStaticLine},
        EndpointCase{"asn_list",
                     Api::Account,
                     "/v2/get_asn_list",
                     {},
                     Session::None,
                     0,
                     "data",
                     Payload::MapOfListsOfRecords,
                     {{"isp", Kind::Text}}},
        EndpointCase{"area_list",
                     Api::Line,
                     "/v2/get_area_list",
                     {},
                     Session::None,
                     0,
                     "data",
                     Payload::ListOfRecords,
                     kCountry},
        EndpointCase{"zip_list",
                     Api::Line,
                     "/v2/get_zip_list",
                     {},
                     Session::None,
                     0,
                     "data",
                     Payload::MapOfListsOfRecords,
                     {{"postal", Kind::Text}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Sign-in and sessions.

TEST_F(UiApi, LoginAnswersTheAccountWithItsPasswordEnciphered) {
  const auto answer =
      post(Api::Account, "/api/login", {{"username", kUser}, {"password", kPassword}}, {}, true);
  ASSERT_EQ(answer["code"], 0) << answer.dump();
  const auto& info = answer["data"]["info"];
  expectShape(info, kLoginInfo, "info");
  EXPECT_EQ(info["username"], kUser);
  EXPECT_EQ(decipher(info["pwd"]), kPassword);
  EXPECT_EQ(info["ip_nums"], standin_.controls().ipBalance());
  EXPECT_EQ(answer["data"]["balance"], standin_.controls().flowBalance());
  EXPECT_EQ(answer["data"]["ip"], "127.0.0.1");

  const auto session = text(answer["data"]["session_id"]);
  EXPECT_GE(session.size(), 32u);
  // The token is looked up in the session table as well as used in a request: the first shows
  // whose session it is, the second that an endpoint accepts it.
  EXPECT_EQ(standin_.account().sessions.userOf(session), kUser);
  EXPECT_EQ(account("/api/get_ip_balance", {}, session)["code"], 0);
  // Every sign-in gets a token of its own.
  EXPECT_NE(signIn(), session);
}

TEST_F(UiApi, LoginRefusesWithAProviderErrorCodeAndMessage) {
  // A wrong password, an unknown user, a missing password and an empty form. Each must give a code
  // other than 0, a message with text in it and null data, since the user interface shows the
  // message.
  const std::vector<Fields> refused{{{"username", kUser}, {"password", "wrong"}},
                                    {{"username", "nobody"}, {"password", kPassword}},
                                    {{"username", kUser}},
                                    {}};
  for (const auto& form : refused) {
    const auto answer = account("/api/login", form);
    EXPECT_NE(answer["code"], 0) << answer.dump();
    EXPECT_TRUE(answer["msg"].is_string() && !text(answer["msg"]).empty());
    EXPECT_TRUE(answer["data"].is_null());
  }
  // Code 5 is fixed for the wrong password alone; the loop above leaves the other refusals free to
  // use another non-zero code.
  EXPECT_EQ(account("/api/login", refused[0])["code"], 5);
  // Shows that no refused attempt leaves a session behind. It must not follow a successful
  // signIn() in this test, or the count would be 1.
  EXPECT_EQ(standin_.account().sessions.openCount(), 0u);
}

TEST_F(UiApi, SignedInEndpointsRefuseRequestsWithoutAKnownSession) {
  // A token that was valid until the logout. Together with no token and an invented one it covers
  // three ways of not being signed in, and all three must get the same answer.
  const auto loggedOut = signIn();
  EXPECT_EQ(account("/api/logout", {}, loggedOut)["code"], 1);
  const std::vector<std::string> paths{
      "/api/get_ip_balance", "/api/get_flow_balance",  "/user/exchange_ent_cdk_to_ip",
      "/v2/get_today_info",  "/api/add_today_list",    "/api/add_today_list_batch",
      "/api/return_ip",      "/api/fetch_collect_ips", "/api/add_collect_ip",
      "/api/del_collect_ip", "/api/update_collect_ip", "/api/get_static_line"};
  const std::vector<std::string> sessions{"", "made-up-token", loggedOut};
  for (const auto& path : paths) {
    for (const auto& session : sessions) {
      // Every path gets the CD key that the endpoint table shows to be valid. If the session check
      // came after the exchange, the balance would rise although the answer was a refusal, and the
      // check of 1000 below would catch it.
      EXPECT_EQ(account(path, {{"cdk", "KIV-DEMO-0100"}}, session), Json::parse(kPleaseLogin))
          << path << " with session \"" << session << "\"";
    }
  }
  // Refused requests changed nothing.
  EXPECT_EQ(standin_.controls().ipBalance(), 1000);
}

// One balance is asked with the token in the form and no header, the other with the header, so
// both ways stay covered. The answers are compared whole, which fixes the key names "ip_num" and
// "balance" and the message too.
TEST_F(UiApi, TheBalanceRequestMayCarryTheSessionInItsForm) {
  const auto session = signIn();
  standin_.controls().setIpBalance(42);
  standin_.controls().setFlowBalance(7);
  EXPECT_EQ(account("/api/get_ip_balance", {{"session-id", session}}),
            Json::parse(R"({"code":0,"msg":"success","data":{"ip_num":42}})"));
  EXPECT_EQ(account("/api/get_flow_balance", {}, session),
            Json::parse(R"({"code":0,"msg":"success","data":{"balance":7}})"));
}

TEST_F(UiApi, RegistrationNeedsTheCaptchaAndANewEmail) {
  const auto captcha = [&] {
    const auto answer = account("/api/getCaptcha");
    EXPECT_TRUE(text(answer["data"]["img"]).starts_with("data:image/svg+xml;base64,"));
    const auto id = text(answer["data"]["captchaId"]);
    return std::make_pair(id, standin_.account().captchas.textOf(id).value_or(""));
  };
  // From here on "text" is the captcha's solution and hides the helper text(). Code that needs the
  // helper has to stand above this line, as the lambda does.
  const auto [id, text] = captcha();
  ASSERT_EQ(text.size(), 4u);
  const Fields form{{"email", "new@user.example"},
                    {"password", "hunter22"},
                    {"captcha_verify", text},
                    {"captchaId", id}};
  const auto answer = account("/api/register", form);
  ASSERT_EQ(answer["code"], 0) << answer.dump();
  expectShape(answer["data"], kLoginModel, "register");
  EXPECT_EQ(answer["data"]["info"]["username"], "new@user.example");
  EXPECT_EQ(answer["data"]["info"]["email"], "new@user.example");
  EXPECT_FALSE(signIn("new@user.example", "hunter22").empty());

  // A captcha answers once; a registered e-mail can't register again.
  EXPECT_EQ(account("/api/register", form)["code"], 3);
  const auto [otherId, otherText] = captcha();
  const Fields again{{"email", "new@user.example"},
                     {"password", "hunter22"},
                     {"captcha_verify", otherText},
                     {"captchaId", otherId}};
  EXPECT_EQ(account("/api/register", again)["code"], 4);
  const auto [wrongId, wrongText] = captcha();
  // A new e-mail with a real captcha id, so the altered solution is the one thing left to refuse.
  const Fields wrong{{"email", "other@user.example"},
                     {"password", "hunter22"},
                     {"captcha_verify", wrongText + "X"},
                     {"captchaId", wrongId}};
  EXPECT_EQ(account("/api/register", wrong)["code"], 3);
}

TEST_F(UiApi, BrowserSignInAnswersOnceTheDeviceIsMarked) {
  // The user interface asks again and again with its device name; -1 means not yet signed in.
  // Polling leaves nothing behind, so the same form is used before and after the device is marked.
  const Fields poll{{"device", "device-42"}};
  EXPECT_EQ(account("/api/google_login_status", poll)["code"], -1);

  standin_.account().sessions.markDeviceSignedIn("device-42", kUser);
  const auto answer = account("/api/google_login_status", poll);
  // Success here is code 1 with the model under "ret_data", unlike /api/login with code 0 and
  // "data". While the sign-in is pending the payload is a null "data".
  ASSERT_EQ(answer["code"], 1) << answer.dump();
  expectShape(answer["ret_data"], kLoginModel, "google_login_status");
  EXPECT_EQ(answer["ret_data"]["info"]["username"], kUser);
  const auto session = text(answer["ret_data"]["session_id"]);
  EXPECT_EQ(account("/api/get_flow_balance", {}, session)["code"], 0);
  // The answer used up the mark: the session was handed over once and the device is pending again.
  EXPECT_EQ(account("/api/google_login_status", poll)["code"], -1);

  // Through the admin route, as a test of another process would.
  const auto admin = kiv::test::httpRequest(
      "POST", standin_.accountApiPort(), "/__standin/config",
      R"({"browser_sign_in":{"device":"device-43","user":"alice"}})", "application/json");
  ASSERT_EQ(Json::parse(admin.body)["code"], 0) << admin.body;
  EXPECT_EQ(account("/api/google_login_status", {{"device", "device-43"}})["code"], 1);
}

TEST_F(UiApi, BrowserSignInPageCompletesTheSignInOfItsDevice) {
  const auto port = standin_.accountApiPort();
  // The device is "dev<x>" in URL escapes, so the page has to show it as "dev&lt;x&gt;". If it
  // were written unchanged, the brackets would become markup and the form would post back another
  // device.
  const auto chooser = kiv::test::httpGet(port, "/web/googlelogin?device=dev%3Cx%3E");
  ASSERT_EQ(chooser.status, 200) << chooser.body;
  EXPECT_TRUE(chooser.contentType.starts_with("text/html"));
  EXPECT_NE(chooser.body.find(R"(<button name="user" value="alice">)"), std::string::npos);
  EXPECT_NE(chooser.body.find(R"(name="device" value="dev&lt;x&gt;")"), std::string::npos)
      << "the device is shown escaped";
  EXPECT_EQ(kiv::test::httpGet(port, "/web/googlelogin").status, 400);

  // A successful poll consumes the sign-in, so the order of the checks matters: dev-2 is asked
  // first to show that it was not marked, and dev-1 last.
  const auto poll = [&](const std::string& device) {
    return account("/api/google_login_status", {{"device", device}})["code"];
  };
  EXPECT_EQ(
      kiv::test::postForm(port, "/web/googlelogin", {{"device", "dev-1"}, {"user", "bob"}}).status,
      400);
  EXPECT_EQ(poll("dev-1"), -1) << "no such account";
  const auto done =
      kiv::test::postForm(port, "/web/googlelogin", {{"device", "dev-1"}, {"user", kUser}});
  EXPECT_EQ(done.status, 200);
  EXPECT_NE(done.body.find("Signed in"), std::string::npos);
  EXPECT_EQ(poll("dev-2"), -1) << "only that device";
  EXPECT_EQ(poll("dev-1"), 1);
}

TEST_F(UiApi, AdminRoutePicksTheUpdateOfferAndFailuresOfAnyPath) {
  // Each call changes only the settings named in its JSON. The ASSERT leaves the lambda, not the
  // test, so after a rejected setting the checks that follow still run and may fail as well.
  const auto admin = [&](const std::string& config) {
    const auto answer = kiv::test::httpRequest("POST", standin_.accountApiPort(),
                                               "/__standin/config", config, "application/json");
    ASSERT_EQ(Json::parse(answer.body)["code"], 0) << answer.body;
  };
  for (const auto& [kind, forced] : {std::pair{"optional", "false"}, std::pair{"forced", "true"}}) {
    admin(std::string(R"({"update_offer":")") + kind + "\"}");
    const auto offered = account("/api/check_update", {{"version", "100"}});
    ASSERT_EQ(offered["code"], 0) << kind;
    expectShape(offered["data"], kUpdate, kind);
    EXPECT_EQ(offered["data"]["force_update"], forced);
  }
  admin(R"({"update_offer":null})");
  EXPECT_EQ(account("/api/check_update", {{"version", "100"}})["code"], 2);

  // A fault replaces the endpoint's answer with the given code and message and null data, at any
  // path, until the same path is set to null.
  admin(R"({"faults":{"/api/feedback":{"code":5,"msg":"Service busy"}}})");
  const auto refused = account("/api/feedback", {{"content", "hello"}});
  EXPECT_EQ(refused, Json::parse(R"({"code":5,"msg":"Service busy","data":null})"));
  admin(R"({"faults":{"/api/feedback":null}})");
  EXPECT_EQ(account("/api/feedback", {{"content", "hello"}})["code"], 0);
}

TEST_F(UiApi, ADelayedPathAnswersLateWhileOthersAnswerAtOnce) {
  const auto session = signIn();
  // Set after signing in and before the request starts, so that only the today list is held back
  // for three seconds.
  standin_.account().faults.setDelay("/v2/get_today_info", 3s);
  // Runs on a thread of its own so that this one can ask for the configuration meanwhile. It uses
  // references to the fixture and the session, so get() below has to finish before either goes
  // away.
  auto late = std::async(std::launch::async, [&] { return today(session, "0"); });
  EXPECT_EQ(account("/api/config")["code"], 0);
  // A wait of zero just looks at the state. The configuration has already been answered, so a late
  // request that is still open shows that one delayed path does not block the rest.
  EXPECT_NE(late.wait_for(0s), std::future_status::ready) << "held back while config answered";
  EXPECT_TRUE(late.get().is_array());
  standin_.account().faults.setDelay("/v2/get_today_info", 0ms);
  EXPECT_TRUE(today(session, "0").is_array());
}

// ---------------------------------------------------------------------------------------
// Static IPs.

TEST_F(UiApi, StaticLinesSayWhetherTheAccountsIdentityIsVerified) {
  // The third value is the identity check's result, here false. alice was configured without it
  // and counts as verified, so the two accounts give the two answers.
  standin_.controls().addAccount({"bob", "bob-pw", false});
  const auto alices = account("/api/get_static_line", {}, signIn());
  const auto bobSession = signIn("bob", "bob-pw");
  const auto bobs = account("/api/get_static_line", {}, bobSession);
  // For this endpoint "msg" carries a boolean. The comparison is with a JSON true, so the string
  // "true" would fail.
  EXPECT_EQ(alices["msg"], true);
  EXPECT_EQ(bobs["msg"], false) << "the JSON value false, not a text";
  EXPECT_EQ(bobs["ret_data"], alices["ret_data"]) << "the list comes either way";

  // Verified at the provider meanwhile, through the admin route as a local run would.
  const auto answer =
      kiv::test::httpRequest("POST", standin_.accountApiPort(), "/__standin/config",
                             R"({"accounts":[{"user":"alice","password":"secret"},)"
                             R"({"user":"bob","password":"bob-pw","identity_verified":true}]})",
                             "application/json");
  ASSERT_EQ(Json::parse(answer.body)["code"], 0) << answer.body;
  // Asked with the session opened before the accounts were sent again, so bob's session must
  // outlive a change of his account, and the new result must show without another sign-in.
  EXPECT_EQ(account("/api/get_static_line", {}, bobSession)["msg"], true);
  standin_.controls().setIdentityVerified("bob", false);
  EXPECT_EQ(account("/api/get_static_line", {}, bobSession)["msg"], false);
}

// Static hosts share one fixed port, so each needs its own address. Their order here is the order
// of the static lines in the answers.
StandinOptions threeStaticHosts() {
  auto options = testOptions();
  options.staticHosts.clear();
  for (int i = 0; i < 3; ++i) {
    options.staticHosts.push_back({kiv::test::uniqueLoopbackAddress(), kStaticHostPort});
  }
  return options;
}

class StaticLines : public UiApi {
 protected:
  StaticLines() : UiApi(threeStaticHosts()) {}
};

TEST_F(StaticLines, RunOutAMonthAheadInAFewDaysAndYesterday) {
  const auto before = unixNow();
  const auto lines = account("/api/get_static_line", {}, signIn())["ret_data"];
  ASSERT_EQ(lines.size(), 3u);
  // Bought when the stand-in started, a moment before this test asked.
  const std::int64_t terms[] = {30 * 86400, 2 * 86400 + 12 * 3600, -86400};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto purchased = lines[i]["expire_time"].get<std::int64_t>() - terms[i];
    EXPECT_LE(purchased, before) << i;
    EXPECT_GT(purchased, before - 60) << i;
    EXPECT_EQ(lines[i]["ip"], standin_.boundPorts()["static_hosts"][i]["address"])
        << "a host that answers";
  }
  EXPECT_EQ(account("/api/get_static_line", {}, signIn())["ret_data"], lines)
      << "the same expiry at every answer";
}

// ---------------------------------------------------------------------------------------
// Today list, favourites, returns.

// Listing lines gives the account nothing; extracting one (the gateway's
// charge of its binding) makes it the account's for the day and costs one IP,
// once.
TEST_F(UiApi, TodayInfoListsTheExtractedLinesNotTheListedOnes) {
  const auto session = signIn();
  standin_.controls().setIpBalance(10);
  const auto lines = lineList(5);
  EXPECT_TRUE(today(session, "0").empty()) << "listing adds nothing";

  ASSERT_EQ(extract(lines[3]), AccountDay::Charge::Extracted);
  ASSERT_EQ(extract(lines[1]), AccountDay::Charge::Extracted);
  EXPECT_EQ(extract(lines[3]), AccountDay::Charge::AlreadyToday) << "a line is charged once a day";
  const auto entries = today(session, "0");
  ASSERT_EQ(entries.size(), 2u);
  for (const auto& [entry, line] : {std::pair{entries[0], lines[1]}, {entries[1], lines[3]}}) {
    EXPECT_EQ(entry["ip"], line["ip"]) << "newest first";
    EXPECT_EQ(decipher(entry["sn"]), decipher(line["sn"]));
    // Plain here, although the line list gives the server enciphered; the serial stays enciphered
    // in both.
    EXPECT_EQ(entry["server"], "gw-1");
    EXPECT_EQ(entry["postal"], line["postal"]) << "the line as it was handed out";
    EXPECT_EQ(entry["type"], 0);
    EXPECT_EQ(entry["session_id"], "sid");
    EXPECT_EQ(entry["username"], kUser);
    EXPECT_EQ(entry["status"], "Online");
    const auto age = unixNow() - std::stoll(text(entry["bind_time"]));
    EXPECT_TRUE(age >= 0 && age < 60) << age;
  }
  EXPECT_TRUE(today(session, "3").empty());
  EXPECT_EQ(account("/api/get_ip_balance", {}, session)["data"]["ip_num"], 8);

  // Another account has a balance of its own; one without IPs left is refused.
  standin_.controls().addAccount({"bob", "pw"});
  // With no IPs left bob is refused, and neither balance moves: his stays at 0 instead of going
  // below, and alice's stays at 8.
  standin_.controls().setIpBalance("bob", 0);
  EXPECT_EQ(extract(lines[0], "bob"), AccountDay::Charge::NoBalance);
  EXPECT_EQ(standin_.controls().ipBalance(kUser), 8);
  EXPECT_EQ(standin_.controls().ipBalance("bob"), 0);
  EXPECT_EQ(extract(lines[0], "nobody"), AccountDay::Charge::UnknownAccount);
  // The account is known but the rest of the name describes no line. That result differs from
  // UnknownAccount, which needs the user part to be wrong.
  EXPECT_EQ(standin_.day().charge(std::string(kUser) + "-no-line-here-AUTH"),
            AccountDay::Charge::UnknownLine);
}

TEST_F(UiApi, TodayInfoHasTheLinesReportedWithAddTodayList) {
  const auto session = signIn();
  ASSERT_EQ(account("/api/add_today_list", kReport, session)["code"], 0);
  // The batch travels as JSON text inside the "data" form field. The second record has just an IP,
  // a serial and a type, and must be counted as well, so the other fields are optional.
  const auto batch = Json::array({{{"city", "berlin"},
                                   {"country", "DE"},
                                   {"ip", "10.200.0.3"},
                                   {"server", "gw-1"},
                                   {"session_id", "s3"},
                                   {"sn", "SN-900003"},
                                   {"state", "BE"},
                                   {"ttype", "3"}},
                                  {{"ip", "10.200.0.4"}, {"sn", "SN-900004"}, {"ttype", "3"}}});
  EXPECT_EQ(
      account("/api/add_today_list_batch", {{"data", batch.dump()}}, session)["data"]["count"], 2);

  const auto traffic = today(session, "3");
  // One line from the single report and two from the batch, newest first: the batch's last record
  // leads and the single report comes last.
  ASSERT_EQ(traffic.size(), 3u);
  EXPECT_EQ(traffic[0]["ip"], "10.200.0.4");
  EXPECT_EQ(traffic[1]["ip"], "10.200.0.3");
  EXPECT_EQ(traffic[1]["country"], "DE");
  EXPECT_EQ(traffic[2]["ip"], "10.200.0.1");
  // Reported with the plain serial, listed enciphered like the line list's.
  EXPECT_EQ(decipher(traffic[2]["sn"]), "SN-900001");
  EXPECT_EQ(traffic[2]["server"], "gw-1");
  EXPECT_EQ(traffic[2]["session_id"], "abc123");
  EXPECT_EQ(traffic[2]["type"], 3);
  EXPECT_GT(std::stoll(text(traffic[2]["bind_time"])), 0);
  EXPECT_TRUE(today(session, "0").empty());
  // Text that can't be parsed is refused with -1 rather than counted as an empty batch.
  EXPECT_EQ(account("/api/add_today_list_batch", {{"data", "not json"}}, session)["code"], -1);
}

TEST_F(UiApi, FavouritesAddListRemarkAndRemove) {
  const auto session = signIn();
  const auto lines = lineList(2);
  ASSERT_EQ(extract(lines[0]), AccountDay::Charge::Extracted);
  // Taken from today's list and not from the line list, as the user interface would do it: the
  // favourite is added with the IP and serial as this list shows them.
  const auto entry = today(session, "0")[0];
  const Fields line{{"ip", text(entry["ip"])}, {"sn", text(entry["sn"])}};

  EXPECT_TRUE(favourites(session).empty());
  ASSERT_EQ(account("/api/add_collect_ip", line, session)["code"], 0);
  // A line is a favourite once; the second request is refused and the list keeps one entry.
  EXPECT_EQ(account("/api/add_collect_ip", line, session)["code"], -1) << "already collected";
  auto list = favourites(session);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["ip"], entry["ip"]);
  EXPECT_EQ(decipher(list[0]["sn"]), decipher(lines[0]["sn"]));
  EXPECT_EQ(list[0]["type"], 0);
  EXPECT_EQ(list[0]["remark"], "");
  EXPECT_TRUE(favourites(session, true).empty()) << "traffic favourites are asked apart";

  const auto remarked = account(
      "/api/update_collect_ip",
      {{"ip", text(entry["ip"])}, {"remark", "fast one"}, {"sn", text(entry["sn"])}}, session);
  EXPECT_EQ(remarked["code"], 0) << remarked.dump();
  EXPECT_EQ(favourites(session)[0]["remark"], "fast one");

  // The serial matches however it was enciphered.
  const Fields again{{"ip", text(entry["ip"])}, {"sn", encipher(decipher(entry["sn"]))}};
  EXPECT_EQ(account("/api/del_collect_ip", again, session)["code"], 0);
  EXPECT_TRUE(favourites(session).empty());
  EXPECT_EQ(account("/api/del_collect_ip", again, session)["code"], -1);
  // Both the IP and the serial are unknown, and the serial isn't even ciphertext, so the endpoint
  // must answer with a refusal instead of failing on it.
  EXPECT_EQ(account("/api/add_collect_ip", {{"ip", "10.9.9.9"}, {"sn", "x"}}, session)["code"], -1)
      << "not in today's list";
}

TEST_F(UiApi, AnOfflineLineIsRefundedOnceAndAWorkingOneNever) {
  const auto session = signIn();
  ASSERT_EQ(extract(lineList(1)[0]), AccountDay::Charge::Extracted);
  const auto entry = today(session, "0")[0];
  EXPECT_EQ(entry["status"], "Online");
  // Set after the extraction has taken its IP, so the count starts from exactly 10 and the refund
  // below must make it 11.
  standin_.controls().setIpBalance(10);
  const Fields form{{"ip", text(entry["ip"])}, {"sn", text(entry["sn"])}};
  EXPECT_EQ(account("/api/return_ip", form, session)["code"], -1) << "still online";

  // The admin route takes the line offline, as when its exit stops answering.
  const auto status = [&](const std::string& ip) {
    return kiv::test::httpRequest("POST", standin_.accountApiPort(), "/__standin/line_status",
                                  Json{{"user", kUser}, {"ip", ip}, {"online", false}}.dump(),
                                  "application/json", "127.0.0.1", {});
  };
  // An IP that is not in the account's day gives HTTP 404 here, which is why this route is called
  // directly and not through post().
  EXPECT_EQ(status("10.9.9.9").status, 404);
  ASSERT_EQ(status(text(entry["ip"])).status, 200);
  const auto offline = today(session, "0")[0];
  EXPECT_EQ(offline["status"], "Offline");
  EXPECT_EQ(offline["usable"], false);

  const auto answer = account("/api/return_ip", form, session);
  ASSERT_EQ(answer["code"], 0) << answer.dump();
  // The key is "ipNum" in this answer but "ip_num" in the balance and CD key answers; the reader
  // expects both spellings.
  EXPECT_EQ(answer["data"]["ipNum"], 11);
  EXPECT_TRUE(today(session, "0").empty());
  EXPECT_EQ(account("/api/return_ip", form, session)["code"], -1) << "refunded once";
}

// A line stays in the account's day until 24 hours have passed since it was
// extracted.
TEST_F(UiApi, TodayEntriesLastADay) {
  const auto session = signIn();
  const auto now = unixNow();
  TodayEntry line;
  line.ip = "10.99.0.1";
  line.serial = "SN-990001";
  // One line has a minute of its day left and the other is one second past it. The minute is
  // slack: without it a slow run could let the first line expire before it is listed.
  line.bindTime = now - kTodayLifetime + 60;
  standin_.account().lists.addToday(kUser, line);
  line.ip = "10.99.0.2";
  line.serial = "SN-990002";
  line.bindTime = now - kTodayLifetime - 1;
  standin_.account().lists.addToday(kUser, line);
  const auto entries = today(session, "0");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["ip"], "10.99.0.1");
}

// With a state folder, a second run finds the accounts' day as the first
// left it: extracted lines with their bind time and status, favourites with
// their remark, balances; and its line list hands out no line of the first.
class UiApiWithState : public UiApi {
 protected:
  // keptOptions() and folder() are static because they run before the base class exists. The
  // destructor removes the folder, so the next test of this fixture finds no state from this one.
  UiApiWithState() : UiApi(keptOptions()) {}
  ~UiApiWithState() override { std::filesystem::remove_all(folder()); }

  static std::string folder() {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("kiv-standin-state-" + std::to_string(::getpid()) + "-" +
                                      std::to_string(kiv::test::freeTcpPort())))
                                        .string();
    return path;
  }
  static StandinOptions keptOptions() {
    auto options = testOptions();
    options.stateDir = folder();
    return options;
  }
  // The number in a serial: "SN-900001" loses its first three characters and gives 900001. A
  // serial prefix of another length would break this.
  static int lineNumber(const Json& line) { return std::stoi(decipher(line["sn"]).substr(3)); }
};

TEST_F(UiApiWithState, TheDayIsKeptAcrossARestart) {
  const auto session = signIn();
  // Three lines, of which two are extracted. The third is just listed, and it is the one used at
  // the end to show that listing alone uses up a line number.
  const auto lines = lineList(3);
  ASSERT_EQ(extract(lines[0]), AccountDay::Charge::Extracted);
  ASSERT_EQ(extract(lines[1]), AccountDay::Charge::Extracted);
  const Fields line0{{"ip", text(lines[0]["ip"])}, {"sn", text(lines[0]["sn"])}};
  ASSERT_EQ(account("/api/add_collect_ip", line0, session)["code"], 0);
  Fields remark = line0;
  remark.emplace_back("remark", "home");
  ASSERT_EQ(account("/api/update_collect_ip", remark, session)["code"], 0);
  // One of the two lines goes offline, so the comparison after the restart sees both values of the
  // flag and not just the default.
  standin_.account().lists.setTodayOnline(kUser, text(lines[1]["ip"]), false);
  standin_.keepState();
  const auto before = standin_.account().lists.today(kUser);
  // The state is kept and read for comparison before this; the first run has to end before a
  // second one opens the same folder.
  standin_.stop();

  Standin again(keptOptions());
  again.start();
  const auto after = again.account().lists.today(kUser);
  ASSERT_EQ(after.size(), 2u);
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].ip, before[i].ip);
    EXPECT_EQ(after[i].serial, before[i].serial);
    EXPECT_EQ(after[i].bindTime, before[i].bindTime);
    EXPECT_EQ(after[i].online, before[i].online);
  }
  const auto favourites = again.account().lists.favourites(kUser);
  ASSERT_EQ(favourites.size(), 1u);
  EXPECT_EQ(favourites[0].line.ip, text(lines[0]["ip"]));
  EXPECT_EQ(favourites[0].remark, "home");
  // 1000 less one for each of the two extracted lines. It is read before the repeated charge
  // below, so that a changed balance can be put down to the restart or to the charge.
  EXPECT_EQ(again.controls().ipBalance(kUser), 998);
  // Bound again after the restart, as the program does at its start: no new charge.
  EXPECT_EQ(again.day().charge(std::string(kUser) + "-" + text(lines[0]["country"]) + "-" +
                               text(lines[0]["city"]) + "-" + decipher(lines[0]["sn"]) +
                               "-gw-1-sid-86400-" + text(lines[0]["state"]) + "-" +
                               text(lines[0]["ip"]) + "-0-0-0-0--1-AUTH"),
            AccountDay::Charge::AlreadyToday);
  EXPECT_EQ(again.controls().ipBalance(kUser), 998);
  EXPECT_GT(again.controls().nextLineNumber(), std::uint64_t(lineNumber(lines[2])))
      << "no line of the first run is handed out again";
}

TEST_F(UiApiWithState, AnUnreadableStateIsSetAsideAndTheRunStartsAfresh) {
  // Stopped first, so that the broken file is put in place after the first run has ended. That run
  // also made the folder, which opening the file below would not do.
  standin_.stop();
  {
    // The inner block closes the stream, so the broken text is on disk before the second run reads
    // it.
    std::ofstream broken(std::filesystem::path(folder()) / "state.json", std::ios::trunc);
    broken << "{not json";
  }
  Standin again(keptOptions());
  again.start();
  EXPECT_TRUE(again.account().lists.today(kUser).empty());
  EXPECT_EQ(again.controls().ipBalance(kUser), 1000);
  // The file is kept under another name, so what it held can still be looked at while the new run
  // begins with an empty day and full balances.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder()) / "state.json.unreadable"));
}

TEST_F(UiApi, CdKeysAddIpsOnce) {
  const auto session = signIn();
  standin_.account().content.addCdKey("TEST-KEY-7", 7);
  standin_.controls().setIpBalance(3);
  // Three IPs and a key worth seven make 10. The refusals that follow, for a used, an unknown and
  // an empty key, must leave it at 10.
  EXPECT_EQ(account("/user/exchange_ent_cdk_to_ip", {{"cdk", "TEST-KEY-7"}}, session)["data"],
            Json::parse(R"({"ip_num":10})"));
  EXPECT_EQ(account("/user/exchange_ent_cdk_to_ip", {{"cdk", "TEST-KEY-7"}}, session)["code"], -1);
  EXPECT_EQ(account("/user/exchange_ent_cdk_to_ip", {{"cdk", "NO-SUCH-KEY"}}, session)["code"], -1);
  EXPECT_EQ(account("/user/exchange_ent_cdk_to_ip", {{"cdk", ""}}, session)["code"], -1);
  EXPECT_EQ(standin_.controls().ipBalance(kUser), 10);
}

// ---------------------------------------------------------------------------------------
// Offers, configuration and the pages it points at.

TEST_F(UiApi, UpdateOfferAndAdvertAsConfigured) {
  const auto update = Json::parse(R"({"desc":"Faster binding","down_url":"http://127.0.0.1/x.dmg",
      "force_update":"0","show_version":"2.0.0","version":200,"download_path":"",
      "exec_type":"dmg","website_domain":"https://www.kivproxy.example"})");
  standin_.account().content.setUpdateOffer(update);
  const auto offered = account("/api/check_update", {{"version", "100"}});
  ASSERT_EQ(offered["code"], 0);
  expectShape(offered["data"], kUpdate, "update");
  EXPECT_EQ(account("/api/check_update", {{"version", "200"}})["code"], 3);

  const auto popup = Json::parse(R"({"id":3,"img":"http://127.0.0.1/p.svg","left_img":"",
      "name":"Spring offer","jump_url":"https://www.kivproxy.example/offer","jump_type":"1",
      "place":"home"})");
  standin_.account().content.setAdvert(popup);
  const auto advert = account("/api/advert", {{"pos", "1"}});
  ASSERT_EQ(advert["code"], 0);
  expectShape(advert["data"], kPopup, "advert");
}

TEST_F(UiApi, ConfigPointsAtPagesTheStandinServes) {
  const auto config = account("/api/config")["data"];
  EXPECT_EQ(config["effective_time"], "86400");
  const auto base = standin_.accountApiUrl();
  const std::vector<std::pair<std::string, std::string>> pages{
      {text(config["check_ip_url"]), "application/json"},
      {text(config["ip_price_image_url"]), "image/svg+xml"},
      {text(config["flow_price_image_url"]), "image/svg+xml"},
      {text(account("/api/get_partner_info")["data"][0]["img"]), "image/svg+xml"}};
  // The addresses in the configuration are full URLs on the account API. Removing the base leaves
  // the path to fetch, and the prefix check has to come first or the cut would give a wrong path.
  for (const auto& [url, type] : pages) {
    ASSERT_TRUE(url.starts_with(base)) << url;
    const auto page = kiv::test::httpGet(standin_.accountApiPort(), url.substr(base.size()));
    EXPECT_EQ(page.status, 200) << url;
    EXPECT_TRUE(page.contentType.starts_with(type)) << url << " " << page.contentType;
  }
  const auto ipInfo = kiv::test::httpGet(standin_.accountApiPort(), "/ipinfo");
  EXPECT_EQ(Json::parse(ipInfo.body)["ip"], "127.0.0.1");

  // Merges instead of replacing: the two keys given change, and flush_country keeps its 3600. A
  // reply that dropped the other keys would break the reader, which wants each of them.
  standin_.account().content.mergeConfig(
      nlohmann::json::parse(R"({"flush_today":30,"effective_time":"3600"})"));
  const auto changed = account("/api/config")["data"];
  EXPECT_EQ(changed["flush_today"], 30);
  EXPECT_EQ(changed["effective_time"], "3600");
  EXPECT_EQ(changed["flush_country"], 3600);
}

// ---------------------------------------------------------------------------------------
// Location tables.

TEST_F(UiApi, LocationTablesAgreeWithEachOtherAndWithTheLineList) {
  const auto areas = post(Api::Line, "/v2/get_area_list")["data"];
  std::set<std::string> countries;
  for (const auto& country : areas) {
    expectShape(country, kCountry, "country");
    countries.insert(text(country["code"]));
    // Every country needs a state and every state a city, so that a choice in the user interface
    // never leads to an empty list.
    EXPECT_FALSE(country["state_list"].empty()) << country["code"];
    for (const auto& state : country["state_list"]) {
      expectShape(state, kState, "state");
      EXPECT_FALSE(state["city_list"].empty()) << state["code"];
      for (const auto& city : state["city_list"]) expectShape(city, kCity, "city");
    }
  }
  for (const auto* code : {"US", "DE", "SG"}) EXPECT_TRUE(countries.contains(code)) << code;
  const auto& us =
      *std::find_if(areas.begin(), areas.end(), [](const Json& c) { return c["code"] == "US"; });
  EXPECT_GE(us["state_list"].size(), 3u);

  // The line list's default place for US is one of the table's cities.
  const auto line = lineList(1)[0];
  bool found = false;
  for (const auto& state : us["state_list"]) {
    for (const auto& city : state["city_list"]) {
      // State and city have to match in the same entry. Looking for each alone would accept a city
      // listed under another state.
      found = found || (state["code"] == line["state"] && city["code"] == line["city"]);
    }
  }
  EXPECT_TRUE(found) << line.dump();

  // The two tables come from different APIs but use the same keys, the country codes of the area
  // list. A location missing from the area list could not be reached in the user interface.
  for (const char* path : {"/v2/get_zip_list", "/v2/get_asn_list"}) {
    const auto api = std::string(path) == "/v2/get_zip_list" ? Api::Line : Api::Account;
    const auto table = post(api, path)["data"];
    for (const auto& [location, list] : table.items()) {
      EXPECT_TRUE(countries.contains(location)) << path << " " << location;
      EXPECT_FALSE(list.empty()) << path << " " << location;
    }
  }
  EXPECT_EQ(post(Api::Line, "/v2/get_zip_list")["data"]["US"][0]["postal"], "75001");
}

// ---------------------------------------------------------------------------------------
// The request log and the program.

TEST_F(UiApi, TheRequestLogMasksPasswordsAndSessions) {
  const auto session = signIn();
  account("/api/get_ip_balance", {}, session);
  // The token goes in the form here and in the header one line up, because the log records both
  // places and has to mask each of them.
  account("/api/get_flow_balance", {{"session-id", session}});
  const auto log = standin_.requestLog().entries();
  // Finds the first entry for a path. If there is none it reports that and returns an empty entry,
  // so the end of the log is not read.
  const auto entryFor = [&](const std::string& path) {
    const auto found =
        std::find_if(log.begin(), log.end(), [&](const LogEntry& e) { return e["path"] == path; });
    EXPECT_NE(found, log.end()) << path;
    return found == log.end() ? LogEntry() : *found;
  };
  const auto login = entryFor("/api/login");
  EXPECT_EQ(login["form"]["password"], "***");
  EXPECT_EQ(login["form"]["username"], kUser);
  EXPECT_EQ(entryFor("/api/get_ip_balance")["headers"]["session-id"], "***");
  EXPECT_EQ(entryFor("/api/get_flow_balance")["form"]["session-id"], "***");
  // The named fields above show where masking is expected; this goes through every entry as text,
  // so a token or password that turns up in some other field is found too.
  for (const auto& entry : log) {
    const auto text = entry.dump();
    EXPECT_EQ(text.find(session), std::string::npos) << text;
    EXPECT_EQ(text.find(kPassword), std::string::npos) << text;
  }
}

TEST(StandinUiProgram, AcceptsTheDemoAccountWhenGivenNone) {
  const auto program = kiv::test::binPath("standin");
  // The program is a build target of its own and may not have been built, in which case the test
  // is skipped instead of failing.
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "build the standin target first";
  // No account is given, which is the case under test. Port 0 lets the system choose, so the real
  // port has to be read from what the program prints.
  kiv::test::ChildProcess child({program, "--gateway", kiv::test::uniqueLoopbackAddress() + ":0",
                                 "--account-api", "127.0.0.1:0", "--line-api", "127.0.0.1:0",
                                 "--threads", "1"});
  // Waits for the line's end and not just for some output, since the program may have written part
  // of the line when it is read. The parse below takes this first line alone.
  ASSERT_TRUE(kiv::test::waitFor([&] { return child.out().find('\n') != std::string::npos; }, 10s))
      << child.err();
  const auto ready = Json::parse(child.out().substr(0, child.out().find('\n')));
  const auto port = ready["account_api"]["port"].get<std::uint16_t>();
  const auto login = kiv::test::postForm(port, "/api/login",
                                         {{"username", kDemoUser}, {"password", kDemoPassword}});
  const auto answer = Json::parse(login.body);
  EXPECT_EQ(answer["code"], 0) << login.body;
  EXPECT_EQ(answer["data"]["info"]["username"], kDemoUser);
  // A normal request to end, after which the program must exit with 0 within ten seconds; being
  // killed by the signal would not give that status.
  child.kill(SIGTERM);
  EXPECT_EQ(child.wait(10s), 0);
}

}  // namespace
}  // namespace ui_api
