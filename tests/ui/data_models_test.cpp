// Readers and writers of the user interface's records: exact JSON text of
// the writers (key order, 0.0, null versus ""), the few conversions the
// readers make, and the values they refuse.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "model/auto_refresh_model.h"
#include "model/config_model.h"
#include "model/country_model.h"
#include "model/favoriteList_model.h"
#include "model/home_message_model.h"
#include "model/home_partner_model.h"
#include "model/isp_model.h"
#include "model/line_model.h"
#include "model/login_model.h"
#include "model/popup_model.h"
#include "model/port_forward_model.h"
#include "model/postal_model.h"
#include "model/setting_language_model.h"
#include "model/staticIP_model.h"
#include "model/todayList_model.h"
#include "model/update_model.h"

namespace kiv::ui {
namespace {

using Rewrite = std::function<std::string(const std::string&)>;

// Reads the text with the record's reader and writes it back.
template <typename Record>
Rewrite rewrite() {
  // The lambda captures nothing and has the record type fixed at compile time, so each
  // instantiation turns into the same std::function type. That lets cases for different records
  // sit in one parameter list. Reading and writing are chained in a single expression, so an
  // exception from either fails the test that runs it.
  return
      [](const std::string& text) { return Record::fromJson(Json::parse(text)).toJson().dump(); };
}

// One round trip through a record: the text in, and the exact text out. The strings are compared
// character by character, so the expected text must have the compact form of dump() with no
// spaces, and its keys in the order the writer adds them, not the order of the input.
struct RewriteCase {
  // Becomes the suffix of the test's name, so it has to be unique within the suite and may hold
  // only letters, digits and underscores.
  const char* name;
  // Holds rewrite<Record>() for the record under test. It is the one place where the record's type
  // enters the case.
  Rewrite run;
  std::string input;
  std::string written;
};

// Google Test finds this overload through the namespace of the argument, so it must stay beside
// RewriteCase. Without it a failing case would be shown as a dump of the struct's raw bytes
// instead of its name.
void PrintTo(const RewriteCase& c, std::ostream* out) { *out << c.name; }

// Needs no state of its own, since each case carries its function and both texts.
class RecordWriter : public ::testing::TestWithParam<RewriteCase> {};

// Runs twice. The first pass checks the text made from the input, the second feeds that text back
// in and expects no further change. A today record without bind_time shows why both matter: the
// first pass writes the text "null", and the second must read that text as an ordinary string and
// write it again unchanged.
TEST_P(RecordWriter, WritesEveryKeyInOrder) {
  const auto& c = GetParam();
  const std::string written = c.run(c.input);
  // A difference here does not stop the test, so the second pass still runs and shows whether the
  // text that was really written can be read back.
  EXPECT_EQ(written, c.written);
  // What a writer wrote reads back to the same text.
  EXPECT_EQ(c.run(written), c.written);
}

// Seven texts and none of the optional keys. The first case below uses it to show what is written
// for everything left out, and the TodayListModelReader tests add a single key to it, so whatever
// they observe comes from that key alone.
const std::string kTodayMinimal =
    R"({"sn":"s1","server":"v1","ip":"1.2.3.4","country":"US","state":"CA","city":"LA","postal":"90001"})";

// The cases pin down where a value changes on its way through. A favourite's type "3" comes out as
// the number 3. In a login, total_money 12 comes out as 12.0 while the outer balance stays 3. A
// city read as code "NYC", name "New York" is written with the name "NYC", though its state keeps
// its own name. Absent values differ by record: a today record writes null, a line writes "" and
// 0, and a config mixes null with "". The closing lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordWriter,
    ::testing::Values(
        RewriteCase{"today_minimal_writes_null_bind_time_text_and_nulls", rewrite<TodayListModel>(),
                    kTodayMinimal,
                    R"({"sn":"s1","server":"v1","ip":"1.2.3.4","bind_time":"null","country":"US",)"
                    R"("state":"CA","city":"LA","postal":"90001","username":null,"name":null,)"
                    R"("continent":null,"iso":null,"server_ip":null,"session_id":null,"type":null,)"
                    R"("status":null,"ping":null,"usable":null,"code":null,"area":null,"isp":null,)"
                    R"("online":null,"forward":null,"expire_time":null,"server_region":null,)"
                    R"("isIPBind":null,"BindPort":null,"isBind":null,"port":null,"sotr":null,)"
                    R"("operator":null,"pool_tag":null})"},
        RewriteCase{
            "today_udp_item_integer_bind_time_becomes_text_extra_keys_dropped",
            rewrite<TodayListModel>(),
            R"({"ip":"5.6.7.8","country":"DE","city":"B","isp":"T","sn":"x","server":"y",)"
            R"("postal":"1","continent":"EU","state":"BE","server_region":"eu","port":50001,)"
            R"("check_type":1,"bind_time":1700000000,"is_online":true,"is_usable":true,)"
            R"("operator":"op","pool_tag":"p"})",
            R"({"sn":"x","server":"y","ip":"5.6.7.8","bind_time":"1700000000","country":"DE",)"
            R"("state":"BE","city":"B","postal":"1","username":null,"name":null,)"
            R"("continent":"EU","iso":null,"server_ip":null,"session_id":null,"type":null,)"
            R"("status":null,"ping":null,"usable":null,"code":null,"area":null,"isp":"T",)"
            R"("online":null,"forward":null,"expire_time":null,"server_region":"eu",)"
            R"("isIPBind":null,"BindPort":null,"isBind":null,"port":50001,"sotr":null,)"
            R"("operator":"op","pool_tag":"p"})"},
        RewriteCase{
            "line_absent_optionals_written_empty_and_zero", rewrite<LineModel>(),
            R"({"ip":"1.1.1.1","country":"US","city":"NY","sn":"e","server":"s","state":"NY"})",
            R"({"ip":"1.1.1.1","code":"","ping":"","country":"US","city":"NY","isp":"",)"
            R"("sn":"e","server":"s","postal":"","state":"NY","forward":"","expireTime":0,)"
            R"("continent":"","server_region":"","operator":"","pool_tag":""})"},
        RewriteCase{
            "favorite_text_type_read_as_integer_and_ping_region_kept", rewrite<FavoriteListModel>(),
            R"({"sn":"s","server":"v","ip":"9.9.9.9","ping":"42","country":"JP",)"
            R"("state":"13","city":"TK","postal":"100","server_region":"as","type":"3"})",
            R"({"sn":"s","server":"v","ip":"9.9.9.9","ping":"42","country":"JP","state":"13",)"
            R"("city":"TK","area":null,"isp":null,"postal":"100","online":null,"forward":null,)"
            R"("remark":null,"server_region":"as","bind_time":"null","username":null,)"
            R"("name":null,"continent":null,"iso":null,"server_ip":null,"session_id":null,)"
            R"("type":3,"status":null,"operator":null,"pool_tag":null})"},
        RewriteCase{"port_free_row_writes_every_other_key_null", rewrite<PortForwardModel>(),
                    R"({"type":0,"port":"50000"})",
                    R"({"type":0,"port":"50000","bindIP":null,"city":null,"Country":null,)"
                    R"("lineModel":null,"todayListModel":null,"favoriteListModel":null,)"
                    R"("staticIPModel":null})"},
        RewriteCase{"port_row_writes_nested_records_with_their_writers",
                    rewrite<PortForwardModel>(),
                    R"({"type":4,"port":"50002","bindIP":"7.7.7.7","Country":"US",)"
                    R"("staticIPModel":{"ip":"7.7.7.7","expire_time":1800000000}})",
                    R"({"type":4,"port":"50002","bindIP":"7.7.7.7","city":null,"Country":"US",)"
                    R"("lineModel":null,"todayListModel":null,"favoriteListModel":null,)"
                    R"("staticIPModel":{"id":null,"isp":null,"ip":"7.7.7.7","region":null,)"
                    R"("charge_type":null,"quantity":null,"expire_time":1800000000}})"},
        RewriteCase{"config_empty_keeps_time_texts_null_so_it_reads_back", rewrite<ConfigModel>(),
                    "{}",
                    R"({"api_check_type":null,"api_show":null,"area_json":null,"email":null,)"
                    R"("flush_country":null,"flush_today":null,"isp_json":null,"postal_json":null,)"
                    R"("s5_help_url":null,"telegram":null,"time":null,"today_list":null,)"
                    R"("ucenter_url":null,"verify_domian":null,"website":null,"country_url":"",)"
                    R"("effective_time":null,"check_ip_url":"","guide_url":"",)"
                    R"("return_ip_time":null,"s5_app_url":"","ip_price_image_url":"",)"
                    R"("flow_price_image_url":""})"},
        RewriteCase{
            "login_integer_money_written_as_real", rewrite<LoginModel>(),
            R"({"session_id":"t","balance":3,"info":{"email":"a@b.c","ip_nums":5,)"
            R"("username":"alice","pwd":"p","total_money":12}})",
            R"({"info":{"areas":"","email":"a@b.c","ip_nums":5,"level":0,"username":"alice",)"
            R"("pwd":"p","total_money":12.0},"inviter_url":null,"ip":null,)"
            R"("pay_desk_url":null,"s":null,"session_id":"t","referral_url":null,)"
            R"("balance":3})"},
        RewriteCase{"login_info_absent_money_written_as_zero_real", rewrite<LoginInfoModel>(),
                    R"({"email":"e","ip_nums":0,"username":"u","pwd":"p","total_money":null})",
                    R"({"areas":"","email":"e","ip_nums":0,"level":0,"username":"u","pwd":"p",)"
                    R"("total_money":0.0})"},
        RewriteCase{"country_tree_city_name_is_its_code", rewrite<CountryModel>(),
                    R"({"code":"US","name":"United States","state_list":[{"code":"NY",)"
                    R"("name":"New York","city_list":[{"code":"NYC","name":"New York"}]},)"
                    R"({"code":"CA","name":"California"}]})",
                    R"({"code":"US","name":"United States","state_list":[{"code":"NY",)"
                    R"("name":"New York","city_list":[{"code":"NYC","name":"NYC"}]},)"
                    R"({"code":"CA","name":"California","city_list":[]}]})"},
        RewriteCase{"country_without_states", rewrite<CountryModel>(),
                    R"({"code":"FR","name":"F"})", R"({"code":"FR","name":"F","state_list":[]})"},
        RewriteCase{"isp_without_keys_reads_empty", rewrite<IspModel>(), "{}",
                    R"({"code":"","name":""})"},
        RewriteCase{"postal", rewrite<PostalModel>(), R"({"name":"10001"})", R"({"name":"10001"})"},
        RewriteCase{"language", rewrite<SettingLanguageModel>(),
                    R"({"countryCode":"tw","name":"中文繁體","languageCode":"zh"})",
                    R"({"name":"中文繁體","languageCode":"zh","countryCode":"tw"})"},
        RewriteCase{"update_absent_writes_null_and_three_empty_texts", rewrite<UpdateModel>(),
                    R"({"version":7})",
                    R"({"desc":null,"down_url":null,"force_update":null,"show_version":null,)"
                    R"("version":7,"download_path":"","exec_type":"","website_domain":""})"},
        RewriteCase{"popup", rewrite<PopupModel>(), R"({"id":2,"place":"home"})",
                    R"({"id":2,"img":null,"left_img":null,"name":null,"jump_url":null,)"
                    R"("jump_type":null,"place":"home"})"},
        RewriteCase{"home_message", rewrite<HomeMessageModel>(), R"({"title":"T","id":4,"top":1})",
                    R"({"been_read":null,"describe":null,"id":4,"subtitle":null,"title":"T",)"
                    R"("top":1})"},
        RewriteCase{"home_partner", rewrite<HomePartnerModel>(),
                    R"({"create_time":1700000000123,"name":"N"})",
                    R"({"id":null,"name":"N","img":null,"jump_url":null,)"
                    R"("create_time":1700000000123})"},
        RewriteCase{"auto_refresh", rewrite<AutoRefreshModel>(), R"({"isAutoRefresh":true})",
                    R"({"isAutoRefresh":true,"refreshTime":null})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Compares the dumped text and not a number, because the text also shows whether the value is
// still a real. A conversion to an integer on the way would lose the .5 of the first value and the
// decimal point of the second.
TEST(TodayListModelReader, KeepsRealExpiryWithItsFraction) {
  Json json = Json::parse(kTodayMinimal);
  // Indexing with a key the object lacks adds it, so this extends the minimal record. The later
  // assignment to the same key replaces the value.
  json["expire_time"] = 1700000000.5;
  EXPECT_EQ(TodayListModel::fromJson(json).toJson()["expire_time"].dump(), "1700000000.5");
  // Zero is a value here, not a sign of absence, so it must not turn into null. It must not become
  // "0" either: the refusal cases below expect an integer expire_time to be rejected, so a record
  // written that way could not be read again.
  json["expire_time"] = 0.0;
  EXPECT_EQ(TodayListModel::fromJson(json).toJson()["expire_time"].dump(), "0.0");
}

// Looks at the field itself and not at the written JSON. A string is taken over as it is, while
// other JSON values are replaced by their JSON text.
TEST(TodayListModelReader, TakesAnyBindTimeAsItsText) {
  Json json = Json::parse(kTodayMinimal);
  // A string must arrive without extra quotes. Dumping it like the other values would give a text
  // that begins and ends with a quote character, and the comparison would fail.
  json["bind_time"] = "1700000000";
  EXPECT_EQ(TodayListModel::fromJson(json).bind_time, "1700000000");
  // A boolean shows that the conversion is not limited to numbers. The integer case is covered by
  // the UDP item above, where 1700000000 becomes "1700000000".
  json["bind_time"] = true;
  EXPECT_EQ(TodayListModel::fromJson(json).bind_time, "true");
  // An explicit null gives the four letters "null", the same result as a missing key in the
  // minimal case above. Code that uses bind_time therefore cannot tell the two apart, and an empty
  // check on the field does not detect a missing time.
  json["bind_time"] = nullptr;
  EXPECT_EQ(TodayListModel::fromJson(json).bind_time, "null");
}

// The selection is not part of the JSON: the language case above writes name, languageCode and
// countryCode only. A round trip could not show its starting value, so the field is read directly.
TEST(SettingLanguageModelReader, StartsUnselected) {
  // An empty countryCode is accepted because the key is there. Leaving the key out is refused, as
  // language_without_country_code checks below.
  const auto language = SettingLanguageModel::fromJson(
      Json::parse(R"({"name":"English","languageCode":"en","countryCode":""})"));
  EXPECT_FALSE(language.isSelected);
}

using Read = std::function<void(const Json&)>;

// The counterpart of rewrite() for input that must fail. It takes JSON that is already parsed and
// returns nothing, since the only result of interest is the exception thrown by fromJson.
template <typename Record>
Read reader() {
  // The record that is read gets dropped at once. Nothing is written back, so a refusal can only
  // come from the reader and not from a writer.
  return [](const Json& json) { Record::fromJson(json); };
}

// One input that the record's reader must turn down. There is no expected text, because the cases
// check the type of the exception and not its message.
struct RefusalCase {
  const char* name;
  Read read;
  // Has to be well-formed JSON, with the fault in its content. The parse happens inside the
  // checked expression, so a typo in the text would end in a failure about the wrong exception and
  // say nothing about the reader.
  std::string input;
};

// Serves the same purpose as the overload for RewriteCase; each parameter type needs its own.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class RecordReader : public ::testing::TestWithParam<RefusalCase> {};

// Expects ModelReadError itself or a type derived from it. An exception of the JSON library that
// slipped through the reader would fail the case, so callers can rely on catching one type for bad
// input, including bad input inside nested records.
TEST_P(RecordReader, RefusesWrongTypesAndMissingKeys) {
  EXPECT_THROW(GetParam().read(Json::parse(GetParam().input)), ModelReadError);
}

// The members of an object without its braces, so a case can append one more. "{" + kLine +
// ,"expireTime":1.5} gives a line whose only problem is the real number. The same keys are
// accepted in the line case above, so the added key must be what causes the refusal.
const std::string kLine = R"("ip":"1","country":"c","city":"c","sn":"s","server":"v","state":"s")";
// Deliberately stops short of the type key. Put in braces with nothing added it is the
// favorite_without_type case, and the other two cases add a type that cannot be read.
const std::string kFavorite =
    R"("sn":"s","server":"v","ip":"i","country":"c","state":"s","city":"c","postal":"p")";
// Unlike the favourite's keys, these are enough for a complete record: the minimal today case
// above is read with the same seven. A refusal is therefore due to the member that a case appends.
const std::string kToday =
    R"("sn":"s","server":"v","ip":"i","country":"c","state":"s","city":"c","postal":"p")";

// Several cases mark how strict the readers are about number kinds. A today port of 5.0 is refused
// although its value is whole, and an expire_time of 5 is refused because that key wants a real. A
// favourite's type may be the text "3", but neither "3a" nor 3.5. The message id 99999999999 is
// above 2147483647, the largest signed 32-bit integer, and must be refused instead of being cut
// down. The nested cases check that one unreadable inner record makes the whole outer record fail.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordReader,
    ::testing::Values(
        RefusalCase{"today_not_an_object", reader<TodayListModel>(), "[]"},
        RefusalCase{"today_missing_sn", reader<TodayListModel>(),
                    R"({"server":"v","ip":"i","country":"c","state":"s","city":"c","postal":"p"})"},
        RefusalCase{"today_null_required_ip", reader<TodayListModel>(),
                    R"({"sn":"s","server":"v","ip":null,"country":"c","state":"s","city":"c",)"
                    R"("postal":"p"})"},
        RefusalCase{"today_number_postal", reader<TodayListModel>(),
                    R"({"sn":"s","server":"v","ip":"i","country":"c","state":"s","city":"c",)"
                    R"("postal":90001})"},
        RefusalCase{"today_text_port", reader<TodayListModel>(), "{" + kToday + R"(,"port":"5"})"},
        RefusalCase{"today_real_port", reader<TodayListModel>(), "{" + kToday + R"(,"port":5.0})"},
        RefusalCase{"today_integer_expire_time", reader<TodayListModel>(),
                    "{" + kToday + R"(,"expire_time":5})"},
        RefusalCase{"today_text_usable", reader<TodayListModel>(),
                    "{" + kToday + R"(,"usable":"true"})"},
        RefusalCase{"line_missing_state", reader<LineModel>(),
                    R"({"ip":"1","country":"c","city":"c","sn":"s","server":"v"})"},
        RefusalCase{"line_real_expire_time", reader<LineModel>(),
                    "{" + kLine + R"(,"expireTime":1.5})"},
        RefusalCase{"favorite_without_type", reader<FavoriteListModel>(), "{" + kFavorite + "}"},
        RefusalCase{"favorite_type_not_decimal_text", reader<FavoriteListModel>(),
                    "{" + kFavorite + R"(,"type":"3a"})"},
        RefusalCase{"favorite_real_type", reader<FavoriteListModel>(),
                    "{" + kFavorite + R"(,"type":3.5})"},
        RefusalCase{"port_row_integer_port", reader<PortForwardModel>(),
                    R"({"type":0,"port":50000})"},
        RefusalCase{"port_row_unreadable_nested_line", reader<PortForwardModel>(),
                    R"({"type":1,"port":"1","lineModel":{"ip":"1"}})"},
        RefusalCase{"port_row_nested_line_not_object", reader<PortForwardModel>(),
                    R"({"type":1,"port":"1","lineModel":"x"})"},
        RefusalCase{"static_without_expire_time", reader<StaticIPModel>(), R"({"ip":"1"})"},
        RefusalCase{"config_text_flush_country", reader<ConfigModel>(),
                    R"({"flush_country":"60"})"},
        RefusalCase{"login_info_missing_pwd", reader<LoginInfoModel>(),
                    R"({"email":"e","ip_nums":1,"username":"u"})"},
        RefusalCase{"login_info_text_ip_nums", reader<LoginInfoModel>(),
                    R"({"email":"e","ip_nums":"1","username":"u","pwd":"p"})"},
        RefusalCase{"login_info_text_money", reader<LoginInfoModel>(),
                    R"({"email":"e","ip_nums":1,"username":"u","pwd":"p","total_money":"12"})"},
        RefusalCase{"login_unreadable_info", reader<LoginModel>(), R"({"info":{"email":"e"}})"},
        RefusalCase{"city_without_name", reader<CityModel>(), R"({"code":"NYC"})"},
        RefusalCase{"city_number_name", reader<CityModel>(), R"({"code":"NYC","name":1})"},
        RefusalCase{"country_states_not_list", reader<CountryModel>(),
                    R"({"code":"US","name":"U","state_list":{}})"},
        RefusalCase{"country_unreadable_state", reader<CountryModel>(),
                    R"({"code":"US","name":"U","state_list":[{"code":"NY"}]})"},
        RefusalCase{"isp_number_code", reader<IspModel>(), R"({"code":1})"},
        RefusalCase{"postal_without_name", reader<PostalModel>(), "{}"},
        RefusalCase{"language_without_country_code", reader<SettingLanguageModel>(),
                    R"({"name":"n","languageCode":"en"})"},
        RefusalCase{"update_text_version", reader<UpdateModel>(), R"({"version":"7"})"},
        RefusalCase{"auto_refresh_without_switch", reader<AutoRefreshModel>(),
                    R"({"refreshTime":5})"},
        RefusalCase{"home_message_integer_too_large", reader<HomeMessageModel>(),
                    R"({"id":99999999999})"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kiv::ui
