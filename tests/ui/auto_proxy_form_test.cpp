// The auto-proxy form and the rules of its loop in the home controller,
// against the stand-in provider, whose account API also plays the engine's
// extraction route with scripted answers: the port and count clamps, the
// picks, the link, the checks before a Start, the first extraction's
// outcomes, the ends of a run (a refusal, sign-out, the billing switch) and
// the decisions of a cycle on stored lines.
#include <deque>
#include <mutex>

#include "common/shared_state.h"
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/auto_proxy_lines.h"
#include "pages/home/controller/auto_proxy_part.h"
#include "pages/home/controller/auto_proxy_runner.h"
#include "pages/home/controller/provider_data_part.h"
#include "standin/asio_common.h"
#include "support/home_controller_fixture.h"
#include "support/location_fixture.h"
#include "support/part_probe.h"
#include "support/qstring_printer.h"

namespace kiv::ui {
namespace {

using auto_proxy::LineConditions;
using auto_proxy::MirrorStep;

// ---- What a cycle decides, on records alone ----

TEST(AutoProxyLines, AddressesReadOnlyAsFourPartsOfZeroTo255) {
  const struct {
    const char* text;
    std::optional<quint32> value;
  } cases[] = {{"1.2.3.4", 0x01020304u}, {"0.0.0.0", 0u},   {"255.255.255.255", 0xFFFFFFFFu},
               {"1.2.3", std::nullopt},  {"1.2.3.4.5", {}}, {"1.2.3.256", {}},
               {"1.2.3.-1", {}},         {"1.2.x.4", {}},   {"", {}},
               {"01.2.3.4", 0x01020304u}};
  for (const auto& c : cases) EXPECT_EQ(auto_proxy::ipToIntSafe(c.text), c.value) << c.text;
}

// How many lines an answer names, and, when it names none, what failed as
// the engine said it (none: the provider had no line, or nothing was said).
TEST(AutoProxyLines, AnAnswerNamesItsBoundLinesOrWhatFailed) {
  // Each body goes through two functions: one counts the bound lines in it, the other says what
  // failed. The rows with 0 lines and no failure are the ones a caller has to treat as "no line
  // found" and not as an error.
  const struct {
    const char* body;
    int lines;
    std::optional<QString> failure;
    // Matters when the body says nothing: an empty body is no failure with 200 but gives "HTTP
    // 502" with 502. A body with a message is quoted up to its first line break, so "more" is left
    // off.
    int status = 200;
  } cases[] = {
      {"10.0.0.5:40000\r\n10.0.0.5:40001\r\n", 2, {}},
      {"10.0.0.5:40000", 1, {}},
      {R"([{"ip":"10.0.0.5","port":40000},{"ip":"10.0.0.5","port":40001}])", 2, {}},
      {"[]", 0, {}},
      {"", 0, {}},
      {"No usable IP was obtained", 0, {}},
      {"Insufficient number of remaining IP", 0, "Insufficient number of remaining IP"},
      {"PARAMETER_ERROR", 0, "PARAMETER_ERROR"},
      // The provider's body and a parse error: one line, but no bound line.
      {"<html>502</html>:[json.exception.parse_error.101] syntax error", 0,
       "<html>502</html>:[json.exception.parse_error.101] syntax error"},
      {"Post \"http://127.0.0.1:1/v2/get_line_list\": context deadline exceeded\nmore", 0,
       "Post \"http://127.0.0.1:1/v2/get_line_list\": context deadline exceeded"},
      {"404 page not found", 0, "404 page not found", 404},
      {"", 0, "HTTP 502", 502},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(auto_proxy::answerLineCount(c.body), c.lines);
    EXPECT_EQ(auto_proxy::extractionFailure(c.status, c.body), c.failure);
  }
}

TodayListModel entry(const QString& ip, const QString& country, const QString& state,
                     const QString& city, const QString& zip = {}) {
  // The ISP is set afterwards, as it is not among the constructor's arguments here. It is the same
  // for each line these tests build.
  TodayListModel e(QStringLiteral("sn"), QStringLiteral("gw"), ip, QStringLiteral("0"), country,
                   state, city, zip);
  e.isp = QStringLiteral("Comcast");
  return e;
}

TEST(AutoProxyLines, ConditionsOfTheFormOnALine) {
  // The one line that the filters below are held against. State and city are both "New York", so
  // the same word can show the two rules: "york" passes as a state, where a part is enough, and
  // fails as a city, which must be equal.
  const TodayListModel line = entry("1.2.3.4", "US", "New York", "New York", "10001");
  const struct {
    const char* name;
    FilterModel filter;
    bool passes;
  } cases[] = {
      {"no condition", {}, true},
      {"random in any case sets none", {.country = "RANDOM", .city = " Random "}, true},
      {"country in any case", {.country = " us "}, true},
      {"another country", {.country = "CA"}, false},
      {"a state contained in the line's", {.state = "york"}, true},
      {"a city must be equal", {.city = "york"}, false},
      {"the same city", {.city = "new york"}, true},
      {"isp", {.isp = "comcast"}, true},
      {"zip", {.zip = "10002"}, false},
      {"a one-address range", {.startIp = "1.2.3.4", .endIp = "1.2.3.4"}, true},
      {"a range beside it", {.startIp = "1.2.3.5", .endIp = "1.2.3.9"}, false},
      {"a reversed range passes nothing", {.startIp = "1.2.3.9", .endIp = "1.2.3.1"}, false},
      {"an open end", {.startIp = "1.2.3.0"}, true},
      {"a three-part start sets no range", {.startIp = "1.2.3", .endIp = "1.2.3.1"}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(LineConditions(c.filter).passes(line), c.passes) << c.name;
}

TEST(AutoProxyLines, RecentMeansStoredLessThanAMinuteAgo) {
  TodayListModel e = entry("1.2.3.4", "US", "TX", "dallas");
  const struct {
    const char* bindTime;
    bool recent;
  } cases[] = {{"1000", true}, {"941", true}, {"940", false}, {"null", false}, {"", false}};
  for (const auto& c : cases) {
    e.bind_time = c.bindTime;
    // The present is second 1000. Stored at 941 the line is 59 seconds old and recent; at 940 it
    // is exactly 60 and no longer is. A time that is no number, or is empty, counts as not recent.
    EXPECT_EQ(auto_proxy::isRecent(e, 1000), c.recent) << c.bindTime;
  }
}

// Each line is shown at the port the engine bound it to, whatever its place
// in the newest-first list; only a line without a port goes by its place.
TEST(AutoProxyLines, LinesAreShownAtTheirReportedPorts) {
  // Builds a line with the three values that decide its port. No value in port means that none was
  // reported, while 0 together with isBind false means that the line has lost its port; the two
  // lead to different results below.
  const auto at = [](const char* ip, std::optional<int> port, std::optional<bool> isBind = true,
                     std::optional<QString> bindPort = std::nullopt) {
    TodayListModel e = entry(ip, "US", "TX", "dallas");
    e.port = port;
    e.isBind = isBind;
    e.BindPort = bindPort;
    return e;
  };
  // A line's place is the begin port plus its position in this list, so with 40000 position 3
  // stands for 40003 and position 5 for 40005. The last entry reports 40005 itself, and a reported
  // port wins over a place even when it comes later in the list.
  const QList<TodayListModel> entries = {
      at("10.0.0.3", 40002), at("10.0.0.2", 40001), at("10.0.0.1", 40000),
      // Reported without a port: its place, 40003.
      at("10.0.0.9", std::nullopt, true, QString()),
      // Its port went to a newer line: shown nowhere.
      at("10.0.0.8", 0, false, QString()),
      // Its place would be 40005, but 40005 was reported for another line.
      at("10.0.0.7", std::nullopt), at("10.0.0.6", 40005)};
  const QList<int> all = {0, 1, 2, 3, 4, 5, 6};
  QList<QPair<int, int>> shown;
  // The arguments after the lines are the positions to consider, the begin port and the limit.
  // With a limit of 10 nothing is cut, so the missing positions 4 and 5 are left out by the port
  // rules alone.
  for (const MirrorStep& s : auto_proxy::mirrorSteps(entries, all, 40000, 10)) {
    shown.append({s.index, s.port});
  }
  EXPECT_EQ(shown,
            (QList<QPair<int, int>>{{0, 40002}, {1, 40001}, {2, 40000}, {3, 40003}, {6, 40005}}));
  EXPECT_EQ(auto_proxy::mirrorSteps(entries, all, 40000, 2).size(), 2) << "at most the limit";
}

// ---- The form and the loop in the controller ----

// The engine's extraction route as the stand-in plays it: scripted answers,
// in order, then the last one again.
struct EngineScript {
  struct Reply {
    unsigned status = 200;
    std::string body;
    // How long the answer is held back. A value above the controller's request limit plays an
    // engine that does not answer in time.
    int delayMs = 0;
  };
  std::mutex mutex;
  std::deque<Reply> replies;
  // What is given when the queue is empty. Before anything was scripted this is a plain 200 with
  // an empty body.
  Reply last;
  // The requests as they came in, one entry per extraction. The list is not cleared by answer(),
  // so tests compare calls() before and after a Start.
  std::vector<std::string> targets;

  void answer(std::initializer_list<Reply> next) {
    std::lock_guard lock(mutex);
    // Replaces what was still queued instead of adding to it, so a new script also drops the
    // unused answers of the old one.
    replies.assign(next);
  }
  Reply take(const std::string& target) {
    std::lock_guard lock(mutex);
    targets.push_back(target);
    // With answers A and B scripted, the requests get A, B, B and so on. A test that gives one
    // answer therefore need not know how many requests will follow.
    if (!replies.empty()) {
      last = replies.front();
      replies.pop_front();
    }
    return last;
  }
  int calls() {
    std::lock_guard lock(mutex);
    return static_cast<int>(targets.size());
  }
};

class AutoProxyForm : public ::testing::Test {
 protected:
  AutoProxyForm()
      : provider_(test::StandinProvider::defaultOptions(),
                  [this](standin::Standin& s) {
                    s.accountRoutes().add(
                        "GET", "/api/batch_get_ip",
                        [this](const standin::HttpRequest& request) { return extract(request); });
                  }),
        services_(
            {.hub = &hub_, .ports = {provider_.standin().accountApiPort(), test::freeUdpPort()}}) {}

  void SetUp() override {
    // Answers each call on the engine's channel with an empty success, so the controller takes the
    // engine for started or stopped without a process behind it.
    hub_.setHandler(kProxyChannel,
                    [](const QString&, const QVariant&, channels::ReplyCallback reply) {
                      reply(channels::ChannelReply::success(QString()));
                    });
    // These delays are real waiting times in the controller. They are cut to 50 and 100 ms before
    // it is created, so that the tests need not sit through them.
    delays().balanceRefreshMs = 50;
    delays().engineStopMs = 50;
    delays().autoProxyReportWaitMs = 100;
    // Registers the home controller without creating it. That happens in start(), once the storage
    // has been filled.
    InitialBinding::dependencies(registry_, services_.services());
  }
  // Ends the controllers while the services, the hub and the provider they use are still there.
  void TearDown() override { registry_.reset(); }

  standin::awaitable<standin::HttpReply> extract(const standin::HttpRequest& request) {
    // The answer is taken before the wait. The request is thus counted as soon as it arrives, and
    // the script's lock is free again while a held answer is pending.
    const EngineScript::Reply reply = engine_.take(request.target);
    if (reply.delayMs > 0) co_await standin::timeout(std::chrono::milliseconds(reply.delayMs));
    co_return standin::HttpReply::text(reply.body, reply.status);
  }

  Delays& delays() { return services_.services().delays; }
  LocalStorage& storage() { return services_.storage(); }
  SharedState& shared() { return services_.services().shared; }

  // A signed-in controller with the fixture's location tables, without the
  // automatic sign-in's own requests running alongside.
  HomePageController* start() {
    std::optional<LoginModel> login;
    services_.services().repository.login(kUser, kPassword, {},
                                          [&](const LoginModel& m) { login = m; });
    EXPECT_TRUE(waitUntil([&] { return login.has_value(); }));
    storage().saveLoginModel(*login);
    // Login and tables are stored before the first find(), since that call creates the controller,
    // which then starts up with them.
    test::storeFixtureTables(storage());
    auto* c = registry_.find<HomePageController>();
    // The start-up is over only when its own answers are in. Going on earlier would let a late one
    // change the form or raise a toast in the middle of a test.
    EXPECT_TRUE(waitUntil(
        [&] { return c->providerData->configModel().value().flush_country.has_value(); }));
    // The signed-out start asks for a sign-in; the start-up's toasts are not the form's.
    EXPECT_TRUE(waitUntil([&] { return effects_.dialogs.contains(DialogKind::SignIn); }));
    while (effects_.isDialogOpen()) effects_.closeTopDialog();
    effects_.toasts.clear();
    effects_.errors.clear();
    // The sign-in is marked at the very end, in the storage and in the controller. Had the flag
    // been set before the controller was created, it would have begun with its automatic sign-in.
    storage().saveIsLogin(true);
    PartProbe::markSignedIn(*c->account, true);
    return c;
  }

  // Sets the form's numbers as a user types them.
  static void fillForm(HomePageController* c, const QString& begin, const QString& count,
                       const QString& minutes) {
    c->autoProxy->editAutoBeginPort(begin);
    // The count is typed after the begin port, and its limit depends on that port: with 65000 in
    // place, 600 is cut to 536. A test that needs an uncut count has to type the begin port last.
    c->autoProxy->editAutoPortNum(count);
    c->autoProxy->editAutoSwitchTime(minutes);
  }

  // A run whose first extraction got no answer in time: it goes on, with
  // its timer armed, and nothing else happens before the first tick.
  void startAnUnansweredRun(HomePageController* c) {
    // The answer is held for 5000 ms against a limit of 200 ms, so the first extraction runs out
    // of time. The form must hold no city and no range here, because then the first request
    // decides and a missing answer would refuse the start.
    delays().autoProxyRequestLimitMs = 200;
    engine_.answer({{200, "", 5000}});
    fillForm(c, "40000", "10", "30");
    c->autoProxy->tapAutoProxyButton();
    // The armed timer shows that the first extraction is over and the run lives on. A failure here
    // leaves this helper only, and the calling test continues.
    ASSERT_TRUE(waitUntil([&] { return c->autoProxy->autoProxyRunner().isTimerArmed(); }));
    ASSERT_TRUE(running(c));
  }

  static bool running(HomePageController* c) { return c->autoProxy->isAutoProxyRunning().value(); }
  static QString link(HomePageController* c) { return c->homeSearchViewModel->autoApiUrl.value(); }

  EngineScript engine_;
  test::StandinProvider provider_;
  channels::ChannelHub hub_;
  test::TestServices services_;
  test::EffectsRecorder& effects_ = services_.effects;
  InstanceRegistry registry_;
};

TEST_F(AutoProxyForm, PortFieldsClampTheirTextsAndPauseTheLoop) {
  // The rows build on each other, since the fields are not reset between them. The count of 600 in
  // the last row but one, for instance, is left from the row before it, where no begin port was
  // there to limit it.
  auto* c = start();
  HomeSettingViewModel& form = *c->homeSettingViewModel;
  const struct {
    const char* name;
    // Null and the empty text differ: null leaves the field alone, while "" empties it and counts
    // as an edit.
    const char* begin;  // typed into Begin Port first, unless null
    const char* count;  // then typed into Port Num, unless null
    const char* shownBegin;
    const char* shownCount;
  } cases[] = {
      {"a begin port above the last port", "99999", nullptr, "65535", "10"},
      {"leading zeros go", "00080", nullptr, "80", "10"},
      {"a letter turns the field into the last port", "8a", nullptr, "65535", "10"},
      {"a sixth digit too", "123456", nullptr, "65535", "10"},
      {"a count beyond the last port is cut", "65000", "600", "65000", "536"},
      {"a count without a begin port is not", "", "600", "", "600"},
      {"a begin port typed after the count cuts nothing", "65000", nullptr, "65000", "600"},
      {"the count keeps digits only", "40000", "1a2", "40000", "12"},
  };
  for (const auto& k : cases) {
    // Set anew for each row, because the edit is expected to clear it. Without this the check at
    // the end of the loop would hold from the second row on, whatever the edit did.
    PartProbe::markAutoProxyRunning(*c->autoProxy, true);
    // Begin port first, as the count is cut against it. From 65000 up to the last port 65535 there
    // are 65535 - 65000 + 1 = 536 ports, so 600 becomes 536.
    if (k.begin) c->autoProxy->editAutoBeginPort(k.begin);
    if (k.count) c->autoProxy->editAutoPortNum(k.count);
    EXPECT_EQ(form.autoBeginPortController.text(), k.shownBegin) << k.name;
    EXPECT_EQ(form.autoPortNumController.text(), k.shownCount) << k.name;
    // The filter is what the link is composed from, so it has to take the corrected text and not
    // the one that was typed.
    EXPECT_EQ(c->autoProxy->autoProxyFilter().value().port, QString(k.shownBegin)) << k.name;
    EXPECT_EQ(c->autoProxy->autoProxyFilter().value().num, QString(k.shownCount)) << k.name;
    // An empty count stays empty in the field, but the link asks for 10. The "&" in the check
    // below closes the number, so that 60 could not pass for 600.
    const QString num = QString(k.shownCount).isEmpty() ? "10" : QString(k.shownCount);
    EXPECT_TRUE(link(c).contains("?num=" + num + "&")) << k.name << " " << link(c).toStdString();
    EXPECT_FALSE(running(c)) << k.name;
  }
  PartProbe::markAutoProxyRunning(*c->autoProxy, true);
  // Letters are dropped and the digits around them close up, so this gives 45. An edit of the
  // minutes pauses the loop like one of the ports.
  c->autoProxy->editAutoSwitchTime("4x5");
  EXPECT_EQ(form.autoSwitchTimeController.text(), "45");
  EXPECT_FALSE(running(c));
}

TEST_F(AutoProxyForm, APickFillsTheFieldsAboveEmptiesThoseBelowAndPausesTheLoop) {
  auto* c = start();
  HomeSearchViewModel& s = *c->homeSearchViewModel;
  // Gives the row of a code in the picker's current list, or -1. The picks take a row and not a
  // code, and rows move whenever a list is narrowed, so it is asked for right before each pick.
  const auto rowOf = [](const auto& list, const QString& key) {
    for (int i = 0; i < list.size(); ++i) {
      if (list.at(i).code == key) return i;
    }
    return -1;
  };
  // ISP and zip lie below the city and the start address is outside that order. They are filled
  // first so that the pick can show what it empties and what it leaves.
  c->homeSearchViewModel->autoPicker.ispController.setText("Comcast");
  c->homeSearchViewModel->autoPicker.zipController.setText("75001");
  c->autoProxy->editAutoIpRange(true, "1.2.3.4");
  PartProbe::markAutoProxyRunning(*c->autoProxy, true);
  s.showCitySearch = true;

  c->autoProxy->pickAutoLocation(LocationLevel::City, rowOf(s.autoPicker.cityModels, "dallas"));
  const QStringList texts = {c->homeSearchViewModel->autoPicker.countryController.text(),
                             c->homeSearchViewModel->autoPicker.stateController.text(),
                             c->homeSearchViewModel->autoPicker.cityController.text(),
                             c->homeSearchViewModel->autoPicker.ispController.text(),
                             c->homeSearchViewModel->autoPicker.zipController.text(),
                             c->homeSearchViewModel->autoPicker.startIpController.text()};
  // In the order country, state, city, ISP, zip, start address: the first two are brought by the
  // city, the next two after it are emptied, and the range stays.
  EXPECT_EQ(texts, (QStringList{"US", "TX", "dallas", "", "", "1.2.3.4"}));
  const FilterModel& f = c->autoProxy->autoProxyFilter().value();
  EXPECT_EQ(f.country, "US");
  EXPECT_EQ(f.state, "TX");
  EXPECT_EQ(f.city, "dallas");
  EXPECT_EQ(f.startIp, "1.2.3.4");
  // The list was marked open above, so this shows that the pick itself closes it.
  EXPECT_FALSE(s.showCitySearch.value());
  EXPECT_FALSE(running(c));
  QStringList isps;
  for (const IspModel& m : s.autoPicker.ispModels.value()) isps.append(m.name);
  EXPECT_EQ(isps, (QStringList{"Comcast", "AT&T"})) << "the ISPs of the city's country";

  // A country empties everything below it, the range aside.
  c->autoProxy->pickAutoLocation(LocationLevel::Country, rowOf(s.autoPicker.countryModels, "JP"));
  // State and city were filled by the pick before, so they would still read TX and dallas if the
  // country only replaced itself. That would leave a Texan city under Japan.
  EXPECT_EQ(c->homeSearchViewModel->autoPicker.stateController.text(), "");
  EXPECT_EQ(c->homeSearchViewModel->autoPicker.cityController.text(), "");
  EXPECT_EQ(c->autoProxy->autoProxyFilter().value().city, "");
  EXPECT_EQ(c->homeSearchViewModel->autoPicker.startIpController.text(), "1.2.3.4");

  // Clearing leaves the port fields, the running flag and the stored lines.
  TodayListModel stored = entry("10.0.0.1", "JP", "13", "tokyo");
  // Stamped with the present time, so its age cannot be the reason if the line is missing after
  // the clearing.
  stored.bind_time = QString::number(QDateTime::currentSecsSinceEpoch());
  storage().updateAPITodayList({stored});
  // The picks above have paused the loop, so the flag is raised again to see that clearing, unlike
  // a pick, does not lower it.
  PartProbe::markAutoProxyRunning(*c->autoProxy, true);
  c->autoProxy->clearAutoProxyFilters();
  EXPECT_EQ(c->homeSearchViewModel->autoPicker.countryController.text(), "");
  EXPECT_EQ(c->homeSearchViewModel->autoPicker.startIpController.text(), "");
  EXPECT_EQ(c->autoProxy->autoProxyFilter().value().country, "");
  EXPECT_EQ(c->autoProxy->autoProxyFilter().value().port, "40000");
  EXPECT_TRUE(running(c));
  EXPECT_EQ(storage().getAPITodayList().value_or(QList<TodayListModel>()).size(), 1);
  // The link must follow the clearing too. Checking the filter alone would not show whether it was
  // composed again.
  EXPECT_TRUE(link(c).contains("country=random&state=random&city=random")) << link(c).toStdString();
}

TEST_F(AutoProxyForm, TheLinkCarriesPicksAndTypedZipAndRangeEncoded) {
  auto* c = start();
  HomeSearchViewModel& s = *c->homeSearchViewModel;
  // A city code with "&", as a provider's table might hold one.
  storage().writeSetting(setting::kAreaJson, QStringLiteral(R"([{"code": "US", "name": "US",
      "state_list": [{"code": "MO", "name": "MO", "city_list": [{"code": "st&louis", "name": "st&louis"}]}]}])"));
  // Reads the tables again from the storage, where the line above has replaced the fixture's areas
  // with a single city. That city is then row 0 for the pick below.
  s.getLocalJsonFile();
  // The actions add up, as the form is not cleared between rows. So after the typed "a&b" the link
  // still carries the picked st%26louis, and the start address set later is there in the billing
  // rows too.
  const struct {
    const char* name;
    std::function<void()> act;
    const char* expected;
  } cases[] = {
      {"nothing set", [] {},
       "/api/batch_get_ip?num=10&country=random&state=random&city=random&isp=random&zip=random&"
       "t=txt&port=40000&auth=0"},
      {"a picked city with & stays one value",
       [&] { c->autoProxy->pickAutoLocation(LocationLevel::City, 0); },
       "?num=10&country=US&state=MO&city=st%26louis&isp=random&zip=random&"},
      {"a typed city is no condition",
       [&] { c->autoProxy->editAutoLocation(LocationLevel::City, "a&b"); }, "&city=st%26louis&"},
      {"a typed zip is taken as typed",
       [&] { c->autoProxy->editAutoLocation(LocationLevel::Postal, "1 #?%"); },
       "&zip=1%20%23%3F%25&"},
      {"one end of the range", [&] { c->autoProxy->editAutoIpRange(true, "1.2.3.4"); },
       "&auth=0&startip=1.2.3.4"},
      {"traffic billing",
       [&] {
         // Writing the shared flag does not compose the link, so it is asked for here. The API
         // address and the conditions stay; what changes is auth, from 0 to 1.
         shared().ipBillingActive = false;
         c->autoProxy->updateAutoProxyLink();
       },
       "&auth=1&startip=1.2.3.4"},
      {"a run keeps its billing mode",
       [&] {
         // Billing is still on traffic from the row before, but the lock holds "0" and wins, so
         // auth goes back to 0. A run thus keeps the mode it began with.
         shared().autoProxyAuthLock = "0";
         c->autoProxy->updateAutoProxyLink();
       },
       "&auth=0&startip=1.2.3.4"},
  };
  for (const auto& k : cases) {
    k.act();
    // A bare "&" in the city would end the value there and make "louis" a parameter of its own.
    // For the same reason "1 #?%" must arrive as 1%20%23%3F%25.
    EXPECT_TRUE(link(c).contains(k.expected)) << k.name << ": " << link(c).toStdString();
  }
  EXPECT_FALSE(link(c).contains("endip")) << "no empty end";
  EXPECT_TRUE(link(c).startsWith(
      QStringLiteral("http://127.0.0.1:%1/").arg(provider_.standin().accountApiPort())));
}

TEST_F(AutoProxyForm, AStartNeedsTheThreeNumbersAndTheBalance) {
  auto* c = start();
  const struct {
    // Each row has one bad number and two good ones, so the message names the field at fault.
    // Empty and 0 are refused alike, and 1441 minutes is one step beyond what is accepted.
    const char *begin, *count, *minutes, *message;
  } cases[] = {{"", "10", "30", "entstarport"},         {"0", "10", "30", "entstarport"},
               {"40000", "", "30", "entportnum"},       {"40000", "0", "30", "entportnum"},
               {"40000", "10", "", "entswitchtime"},    {"40000", "10", "0", "entswitchtime"},
               {"40000", "10", "1441", "entswitchtime"}};
  // Kept for comparison, as the range is stored only once a Start has passed its checks. The same
  // value must still be there after the balance was found too low.
  const QString storedBegin = storage().getBeginPort();
  for (const auto& k : cases) {
    effects_.errors.clear();
    fillForm(c, k.begin, k.count, k.minutes);
    c->autoProxy->tapAutoProxyButton();
    EXPECT_EQ(effects_.errors, QStringList{trKey(k.message)})
        << k.begin << "/" << k.count << "/" << k.minutes;
  }
  EXPECT_EQ(storage().getBeginPort(), storedBegin) << "a refused Start stores nothing";

  // IP billing: a balance below the count opens the insufficient-balance dialog.
  provider_.standin().controls().setIpBalance(5);
  // Ten lines against a balance of 5. The three numbers are right, so the Start gets as far as
  // asking the provider, and the refusal comes after a wait and not at the tap.
  fillForm(c, "40000", "10", "30");
  c->autoProxy->tapAutoProxyButton();
  ASSERT_TRUE(waitUntil(
      [&] { return effects_.openDialogs().contains(DialogKind::InsufficientIpBalance); }));
  EXPECT_FALSE(running(c));
  // The balance is settled before the engine is asked, so no extraction may have gone out.
  EXPECT_EQ(engine_.calls(), 0);
  EXPECT_EQ(storage().getBeginPort(), storedBegin);
}

// A Start's range becomes the stored one, so it passes the settings' rules
// first, with their messages, before the balance is asked for; once it
// passes, the settings pane shows it.
TEST_F(AutoProxyForm, AStartChecksItsRangeAsTheSettingsDoAndStoresIt) {
  auto* c = start();
  HomeSettingViewModel& form = *c->homeSettingViewModel;
  // A short limit, as each accepted row starts a run whose first extraction is held back and left
  // without an answer.
  delays().autoProxyRequestLimitMs = 200;
  // The rows sit on both sides of each bound: 1024 and 1025, 500 and 501, and the last port. That
  // one is begin + count - 1, so 65100 with 436 ends on 65535 and with 437 on 65536.
  const struct {
    const char* name;
    const char* begin;
    const char* count;
    std::optional<std::pair<ToastKind, const char*>> refusal;
  } cases[] = {
      {"begin 1024", "1024", "10", {{ToastKind::Info, "Start port not less than 1025!"}}},
      {"begin 1025", "1025", "10", std::nullopt},
      {"count 500", "20000", "500", std::nullopt},
      {"count 501", "20000", "501", {{ToastKind::Info, "The port range cannot exceed 500!"}}},
      {"last port 65535", "65100", "436", std::nullopt},
      {"last port 65536",
       "65100",
       "437",
       {{ToastKind::Text,
         "The port you entered is occupied, please change another port to input!"}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Read anew for each row, since an accepted row changes what is stored and a later refused one
    // has to leave exactly that.
    const QString storedBegin = storage().getBeginPort();
    const QString storedCount = storage().getPortNum();
    // Typed count first, so the count is not clamped to the begin port.
    fillForm(c, "1", k.count, "30");
    // The begin port of 1 just typed lets any of these counts through. With 65100 in place first,
    // 437 would be cut to 436 and the row would no longer test a range that is too long.
    c->autoProxy->editAutoBeginPort(k.begin);
    effects_.toastsByKind.clear();
    // The number of balance requests so far. Only the difference counts, because earlier rows and
    // the start-up may have asked as well.
    const int balanceAsks = provider_.countOf("/api/get_ip_balance");
    engine_.answer({{200, "", 5000}});
    c->autoProxy->tapAutoProxyButton();
    if (k.refusal) {
      // A refused range is answered during the tap itself, so there is no wait here. It must be
      // this one toast and no other.
      ASSERT_EQ(effects_.toastsByKind.size(), 1);
      EXPECT_EQ(effects_.toastsByKind.front().kind, k.refusal->first);
      EXPECT_EQ(effects_.toastsByKind.front().text, trKey(k.refusal->second));
      EXPECT_EQ(provider_.countOf("/api/get_ip_balance"), balanceAsks) << "no balance asked";
      EXPECT_FALSE(running(c));
      EXPECT_EQ(storage().getBeginPort(), storedBegin);
      EXPECT_EQ(storage().getPortNum(), storedCount);
      EXPECT_EQ(form.beginPortController.text(), storedBegin);
      continue;
    }
    // An accepted Start first waits for the balance, so the run begins some time after the tap.
    ASSERT_TRUE(waitUntil([&] { return running(c); }));
    EXPECT_EQ(storage().getBeginPort(), k.begin);
    EXPECT_EQ(storage().getPortNum(), k.count);
    EXPECT_EQ(form.beginPortController.text(), k.begin) << "the settings pane shows it";
    EXPECT_EQ(form.portNumController.text(), k.count);
    // Ends the run so that the next row begins with a new Start.
    c->autoProxy->stopAutoProxy();
  }

  // A range edited while the balance is asked for is checked again.
  const QString storedBegin = storage().getBeginPort();
  fillForm(c, "20000", "10", "30");
  effects_.toastsByKind.clear();
  c->autoProxy->tapAutoProxyButton();
  // This edit falls between the tap and the balance's answer. The range 20000 with 10 had passed,
  // but 80 is below 1025, so the check on the answer's arrival must refuse it and store nothing.
  c->autoProxy->editAutoBeginPort("80");
  ASSERT_TRUE(waitUntil([&] { return !effects_.toastsByKind.isEmpty(); }));
  EXPECT_EQ(effects_.toastsByKind.front().text, trKey("Start port not less than 1025!"));
  EXPECT_FALSE(running(c));
  EXPECT_EQ(storage().getBeginPort(), storedBegin);
}

// A city or a range is first asked for once; only lines in the answer
// start the run, and that first request is the only one.
TEST_F(AutoProxyForm, TheFirstRequestOfACityDecidesWhetherTheRunStarts) {
  auto* c = start();
  const QString noMatch = trKey("No matching IP found");
  const struct {
    const char* name;
    EngineScript::Reply reply;
    bool starts;
    QString said;  // the error toast of a run that does not start
  } cases[] = {
      {"a server error", {500, "500 Internal Server Error"}, false, "500 Internal Server Error"},
      {"an empty answer", {200, ""}, false, noMatch},
      {"no line", {200, "No usable IP was obtained"}, false, noMatch},
      {"a failed extraction", {200, "PARAMETER_ERROR"}, false, "PARAMETER_ERROR"},
      // Held far beyond the limit the row sets.
      {"no answer in time", {200, "", 5000}, false, trKey("Connection timed out!")},
      {"two lines", {200, "127.0.0.1:40000\r\n127.0.0.1:40001\r\n"}, true, ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    effects_.toasts.clear();
    effects_.errors.clear();
    // The row with a held answer gets 200 ms and has to time out. The others get 15 seconds, so a
    // slow machine cannot turn their answers into the same timeout.
    delays().autoProxyRequestLimitMs = k.reply.delayMs > 0 ? 200 : 15000;
    engine_.answer({k.reply});
    const int callsBefore = engine_.calls();
    fillForm(c, "40000", "10", "30");
    // The city is what makes the first request decide. Without one, or a range, a missing answer
    // would let the run go on.
    c->homeSearchViewModel->autoPicker.cityController.setText("dallas");
    c->autoProxy->tapAutoProxyButton();
    // Errors are among the toasts too, so this one wait serves the refused rows and the started
    // one.
    ASSERT_TRUE(waitUntil([&] { return !effects_.toasts.isEmpty(); }));
    EXPECT_TRUE(effects_.loadingTexts.contains("Loading..."));
    if (k.starts) {
      // The engine reported nothing here, so the run found nothing to show.
      EXPECT_EQ(effects_.toasts, QStringList{trKey("No matching IP found")});
      EXPECT_TRUE(effects_.errors.isEmpty());
    } else {
      EXPECT_EQ(effects_.errors, QStringList{k.said});
    }
    EXPECT_FALSE(running(c));
    // The lock is taken for a run, so one that is over must have given it back; otherwise the
    // form's link would stay in the old billing mode.
    EXPECT_FALSE(shared().autoProxyAuthLock.has_value());
    EXPECT_FALSE(c->autoProxy->autoProxyRunner().isTimerArmed());
    EXPECT_EQ(engine_.calls() - callsBefore, 1) << "one extraction per Start";
    // The range is stored before the extraction, so it is kept even when the engine then refuses.
    // A balance or range that fails earlier does not get this far.
    EXPECT_EQ(storage().getBeginPort(), "40000");
    EXPECT_EQ(storage().getPortNum(), "10");
  }
}

TEST_F(AutoProxyForm, ARefusalEndsTheRunAndAMissingAnswerDoesNot) {
  auto* c = start();
  startAnUnansweredRun(c);
  // The run began in IP billing, so the lock holds the auth value 0 of that mode.
  EXPECT_EQ(shared().autoProxyAuthLock, "0");
  // The period is the 30 minutes of the form in milliseconds, 1,800,000.
  EXPECT_EQ(c->autoProxy->autoProxyRunner().timerPeriodMs(), 30 * 60000);
  EXPECT_TRUE(effects_.toasts.isEmpty()) << effects_.toasts.join("|").toStdString();

  // The next tick gets a refusal: the run is over, and says why.
  delays().autoProxyRequestLimitMs = 5000;
  engine_.answer({{404, "404 page not found"}});
  // A stop and a new Start bring the next extraction at once instead of after thirty minutes. The
  // stop comes first so that the tap below starts a run.
  c->autoProxy->stopAutoProxy();
  fillForm(c, "40000", "10", "30");
  const int callsBefore = engine_.calls();
  c->autoProxy->tapAutoProxyButton();
  ASSERT_TRUE(waitUntil([&] { return !effects_.errors.isEmpty(); }));
  EXPECT_EQ(effects_.errors, QStringList{"404 page not found"});
  // The refusal is final: there is no second attempt after it.
  EXPECT_EQ(engine_.calls(), callsBefore + 1);
  EXPECT_FALSE(running(c));
  // Besides the flag, the lock and the timer, no cycle may be left open.
  EXPECT_FALSE(c->autoProxy->autoProxyRunner().isCycleUnderWay());
  EXPECT_FALSE(shared().autoProxyAuthLock.has_value());
  EXPECT_FALSE(c->autoProxy->autoProxyRunner().isTimerArmed());
}

TEST_F(AutoProxyForm, SigningOutStopsTheLoop) {
  auto* c = start();
  startAnUnansweredRun(c);
  c->logout();
  // Looked at right after the sign-out and without a wait, so the loop has to be stopped within
  // that call.
  EXPECT_FALSE(running(c));
  EXPECT_FALSE(shared().autoProxyAuthLock.has_value());
  EXPECT_FALSE(c->autoProxy->autoProxyRunner().isTimerArmed());
}

TEST_F(AutoProxyForm, TheBillingSwitchAsksBeforeItStopsTheLoop) {
  auto* c = start();
  // A country is no obstacle to the unanswered run, as a city would be. It is there to show
  // whether the form was kept or emptied after each switch.
  c->homeSearchViewModel->autoPicker.countryController.setText("US");
  startAnUnansweredRun(c);
  // Opened so that the test can see that a switch that was called off leaves the panel where the
  // user had it.
  c->chrome.open(RootPageChrome::Menu::BillingPanel);

  // The answer is laid down before the switch that opens the dialog, since the recorder gives it
  // when the dialog comes.
  effects_.answerDialog(DialogKind::AutoProxyPauseConfirm, DialogAnswer::Closed);
  c->account->switchBillingMode(false);
  // Time for anything that might still follow the closed dialog, so the checks below hold for more
  // than the first moment.
  QTest::qWait(50);
  EXPECT_TRUE(c->account->isIpBilling().value());
  EXPECT_TRUE(running(c));
  EXPECT_TRUE(c->autoProxy->autoProxyRunner().isTimerArmed());
  // With the switch called off, the billing mode, the run, its timer, the lock and the form stay
  // as they were.
  EXPECT_EQ(shared().autoProxyAuthLock, "0");
  EXPECT_EQ(c->homeSearchViewModel->autoPicker.countryController.text(), "US");
  EXPECT_TRUE(c->chrome.isOpen(RootPageChrome::Menu::BillingPanel).value());

  effects_.answerDialog(DialogKind::AutoProxyPauseConfirm, DialogAnswer::Confirmed);
  c->account->switchBillingMode(false);
  EXPECT_FALSE(c->account->isIpBilling().value());
  EXPECT_FALSE(running(c));
  EXPECT_FALSE(shared().autoProxyAuthLock.has_value());
  EXPECT_EQ(c->homeSearchViewModel->autoPicker.countryController.text(), "");
  // The lock is gone by now, so the link follows the new mode. Had it still been held, auth would
  // have stayed 0.
  EXPECT_TRUE(link(c).contains("&auth=1")) << link(c).toStdString();
  // The timer is given time to stop, while the flag, the lock and the form are changed within the
  // call.
  EXPECT_TRUE(waitUntil([&] { return !c->autoProxy->autoProxyRunner().isTimerArmed(); }));

  // Without a run the switch asks nothing and clears the form all the same.
  c->homeSearchViewModel->autoPicker.zipController.setText("75001");
  // The switch back, with no run to lose. The zip set just before must be gone afterwards, which
  // shows that emptying the form does not hang on the dialog.
  c->account->switchBillingMode(true);
  EXPECT_TRUE(c->account->isIpBilling().value());
  EXPECT_EQ(c->homeSearchViewModel->autoPicker.zipController.text(), "");
  // One for the switch that was called off and one for the confirmed switch; the third added none.
  EXPECT_EQ(effects_.dialogs.count(DialogKind::AutoProxyPauseConfirm), 2);
}

}  // namespace
}  // namespace kiv::ui
