// The today-list merge of the home controller against the stand-in provider:
// which entries show, in which order and bound to which port, for the
// provider's list joined with the stored API today list; a failed fetch
// changes nothing; a stored list that cannot be read frees no port; the
// stored lists load at start-up.
#include <QStringList>

#include "http/engine_control_client.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/stored_port_table.h"
#include "pages/home/controller/today_list_part.h"
#include "support/home_controller_fixture.h"
#include "support/part_probe.h"
#include "support/qstring_printer.h"

namespace kiv::ui {
namespace {

constexpr qint64 kMergeNow = 1'800'000'000;
constexpr int kDay = 86400;  // the stand-in's effective time

// A line in the provider's today list of the account.
struct Provided {
  const char* ip;
  qint64 age;
  int type = 0;
  const char* isp = "Provider ISP";
  bool online = true;
};

// An entry of the stored API today list.
struct Stored {
  const char* ip;
  qint64 age;
  bool extractedInIpBilling = true;
  const char* isp = "Api ISP";
  int port = 0;
  bool bound = false;
};

TodayListModel storedEntry(const Stored& s) {
  TodayListModel entry;
  entry.ip = QString::fromLatin1(s.ip);
  entry.sn = QStringLiteral("api-sn");
  entry.bind_time = QString::number(kMergeNow - s.age);
  entry.status = QStringLiteral("Online");
  entry.isp = QString::fromLatin1(s.isp);
  entry.isIPBind = s.extractedInIpBilling;
  entry.port = s.port;
  entry.BindPort = s.port > 0 ? QString::number(s.port) : QString();
  entry.isBind = s.bound;
  return entry;
}

// An entry as the test reads it: its address, "@port" while bound, " api"
// for an API entry, " stale" when no longer usable.
QString shown(const TodayListModel& entry) {
  QString text = entry.ip;
  if (entry.isBind.value_or(false)) text += QLatin1Char('@') + entry.BindPort.value_or(QString());
  if (entry.type == 1) text += QStringLiteral(" api");
  if (!entry.usable.value_or(true)) text += QStringLiteral(" stale");
  return text;
}

QStringList shownList(const QList<TodayListModel>& list) {
  QStringList texts;
  for (const auto& entry : list) texts.append(shown(entry));
  return texts;
}

QString boundIpOf(const QList<PortForwardModel>& rows, const QString& port) {
  for (const auto& row : rows) {
    if (row.port == port) return row.bindIP.value_or(QString());
  }
  return QStringLiteral("<no row>");
}

struct MergeCase {
  const char* name;
  bool ipBilling;
  std::vector<Provided> provider;
  std::vector<Stored> api;
  // Port rows bound before the merge: port and address.
  std::vector<std::pair<const char*, const char*>> rows;
  QStringList expected;
  // Rows after the merge: port and the address it is still bound to ("" freed).
  std::vector<std::pair<const char*, const char*>> rowsAfter{};
};

void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }

class TodayListMerge : public HomePageControllerTest,
                       public ::testing::WithParamInterface<MergeCase> {
 protected:
  // A started controller, signed in without the automatic sign-in's own
  // merge running beside the test's.
  HomePageController* signedIn() {
    HomePageController* controller = start();
    storeSignIn();
    PartProbe::markSignedIn(*controller->account, true);
    services_.clock.pinned = kMergeNow;
    storage().saveBeginPort("40001");
    storage().savePortNum("5");
    controller->portBindings->coverRange(40001, 40005);
    return controller;
  }

  void provide(const Provided& p) {
    standin::TodayEntry entry;
    entry.ip = p.ip;
    entry.serial = std::string("SN-") + p.ip;
    entry.sn = entry.serial;
    entry.server = "gw-1";
    entry.country = "US";
    entry.isp = p.isp;
    entry.bindTime = kMergeNow - p.age;
    entry.type = p.type;
    entry.online = p.online;
    provider_.standin().account().lists.addToday(kUser, entry);
  }

  // A row bound a little before the merges ask for the list (a row bound
  // in the same second as the request counts as bound after it).
  void bindRow(HomePageController* controller, const QString& port, const QString& ip) {
    services_.clock.pinned = kMergeNow - 10;
    controller->portBindings->bindRows({{.type = kPortFromLine,
                                         .port = port,
                                         .ip = ip,
                                         .city = QStringLiteral("Austin"),
                                         .country = QStringLiteral("US")}});
    services_.clock.pinned = kMergeNow;
  }

  // Runs one merge; whether the provider's answer came.
  bool merge(HomePageController* controller, int type) {
    bool merged = false;
    bool failed = false;
    controller->today->MgetTodayListRequest(
        type, false, [&](const QList<TodayListModel>&) { merged = true; },
        [&](int, const QString&) { failed = true; });
    EXPECT_TRUE(waitUntil([&] { return merged || failed; }));
    return merged;
  }
};

TEST_P(TodayListMerge, ShowsTheEntriesOfTheBillingModeOncePerAddressAndPort) {
  const MergeCase& c = GetParam();
  HomePageController* controller = signedIn();
  PartProbe::markIpBilling(*controller->account, c.ipBilling);
  for (const Provided& p : c.provider) provide(p);
  QList<TodayListModel> api;
  for (const Stored& s : c.api) api.append(storedEntry(s));
  storage().updateAPITodayList(api);
  for (const auto& [port, ip] : c.rows) bindRow(controller, port, ip);

  ASSERT_TRUE(merge(controller, c.ipBilling ? 0 : 3));
  EXPECT_EQ(shownList(controller->today->todayList().value()), c.expected);
  EXPECT_EQ(shownList(storage().readWholeTodayList().records), c.expected)
      << "the merged list is stored";
  for (const auto& [port, ip] : c.rowsAfter) {
    EXPECT_EQ(boundIpOf(controller->portBindings->portForwardList().value(), port), ip)
        << "row " << port;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TodayListMerge,
    ::testing::Values(
        MergeCase{"api_entries_of_the_other_billing_mode_are_hidden",
                  true,
                  {{"10.0.0.1", 300}, {"10.0.0.9", 100, 3}},
                  {{"10.0.0.2", 200, false}, {"10.0.0.3", 250, true}},
                  {},
                  {"10.0.0.3 api", "10.0.0.1"}},
        MergeCase{"traffic_billing_shows_its_own_api_entries",
                  false,
                  {{"10.0.0.9", 100, 3}, {"10.0.0.1", 300}},
                  {{"10.0.0.2", 200, false}, {"10.0.0.3", 250, true}},
                  {},
                  {"10.0.0.9", "10.0.0.2 api"}},
        MergeCase{"one_address_keeps_the_api_entry",
                  true,
                  {{"10.0.1.1", 300, 0, "Provider ISP"}},
                  {{"10.0.1.1", 200, true, "Api ISP"}},
                  {},
                  {"10.0.1.1 api"}},
        MergeCase{"an_api_entry_without_isp_gives_way",
                  true,
                  {{"10.0.1.1", 300, 0, "Provider ISP"}},
                  {{"10.0.1.1", 200, true, "  "}},
                  {},
                  {"10.0.1.1"}},
        MergeCase{"one_port_traffic_keeps_the_bound_entry",
                  false,
                  {{"10.0.2.2", 500, 3}},
                  {{"10.0.2.1", 100, false, "Api ISP", 40001, false}},
                  {{"40001", "10.0.2.2"}},
                  {"10.0.2.2@40001"},
                  {{"40001", "10.0.2.2"}}},
        MergeCase{"one_port_per_ip_keeps_the_newest_entry",
                  true,
                  {{"10.0.2.2", 500}},
                  {{"10.0.2.1", 100, true, "Api ISP", 40001, false}},
                  {{"40001", "10.0.2.2"}},
                  {"10.0.2.1 api"}},
        MergeCase{"usable_until_the_effective_time",
                  true,
                  {{"10.0.3.1", kDay - 1}, {"10.0.3.2", kDay}, {"10.0.3.3", 60, 0, "ISP", false}},
                  {},
                  {{"40002", "10.0.3.1"}, {"40003", "10.0.3.2"}, {"40004", "10.0.3.3"}},
                  {"10.0.3.1@40002", "10.0.3.2 stale", "10.0.3.3 stale"},
                  {{"40002", "10.0.3.1"}, {"40003", ""}, {"40004", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TodayListMerge, AFailedFetchChangesNothing) {
  HomePageController* controller = signedIn();
  provide({"10.0.4.1", 100});
  bindRow(controller, QStringLiteral("40001"), QStringLiteral("10.0.4.1"));
  ASSERT_TRUE(merge(controller, 0));
  const QStringList before = shownList(controller->today->todayList().value());
  ASSERT_EQ(before, QStringList{"10.0.4.1@40001"});

  // The line is gone at the provider, but the answer never arrives.
  provider_.standin().account().lists.clear();
  provider_.standin().account().faults.set(
      "/v2/get_today_info",
      standin::HttpReply::json({{"code", 7}, {"msg", "Service busy"}, {"data", nullptr}}));
  EXPECT_FALSE(merge(controller, 0));
  EXPECT_EQ(shownList(controller->today->todayList().value()), before);
  EXPECT_EQ(shownList(storage().getTodayList().value_or(QList<TodayListModel>())), before);
  EXPECT_EQ(boundIpOf(storage().getPortForwardList(), "40001"), "10.0.4.1");
}

// The today, line and favourites requests on answers of every shape. Only
// a list (or null, an empty one) is an answer: anything else changes no list
// and no port and says "Data parsing error". An answer with an entry that
// can't be read shows the others and frees no port.
TEST_F(TodayListMerge, AnswersOfAnotherShapeChangeNothing) {
  HomePageController* controller = signedIn();
  provide({"10.0.8.1", 100});
  bindRow(controller, QStringLiteral("40001"), QStringLiteral("10.0.8.1"));
  ASSERT_TRUE(merge(controller, 0));
  const QStringList shownBefore = shownList(controller->today->todayList().value());
  ASSERT_EQ(shownBefore, QStringList{"10.0.8.1@40001"});
  LineModel line;
  line.ip = QStringLiteral("10.0.9.1");
  PartProbe::showLines(*controller->lines, QList<LineModel>{line});
  FavoriteListModel favourite;
  favourite.ip = QStringLiteral("10.0.9.2");
  controller->favorites->showEntries(QList<FavoriteListModel>{favourite});

  // The line list is asked of the account API's stand-in, where answers are scripted.
  ::setenv("KIV_LINE_API_URL", provider_.standin().accountApiUrl().c_str(), 1);
  auto& faults = provider_.standin().account().faults;
  const auto answerAll = [&](const Json& envelope) {
    for (const char* path : {"/v2/get_today_info", "/v2/get_line_list", "/api/fetch_collect_ips"}) {
      faults.set(path, standin::HttpReply::json(envelope));
    }
  };
  const auto refreshLines = [&] {
    bool done = false;
    controller->lines->MaingetLineListRequest(controller->lines->proxyListFilter().value(), false,
                                              {}, {}, [&] { done = true; });
    EXPECT_TRUE(waitUntil([&] { return done; }));
  };
  const auto refreshFavourites = [&] {
    const int asked = countOf("/api/fetch_collect_ips");
    controller->favorites->MiangetCollectListRequest();
    EXPECT_TRUE(waitUntil([&] { return countOf("/api/fetch_collect_ips") > asked; }));
    QTest::qWait(100);
  };

  const struct {
    const char* name;
    std::optional<Json> data;  // none: no "data" key
  } shapes[] = {{"object", Json{{"ip", "10.0.8.1"}}},
                {"text", Json("[]")},
                {"number", Json(3)},
                {"no data", std::nullopt}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    Json envelope{{"code", 0}, {"msg", "success"}};
    if (shape.data) envelope["data"] = *shape.data;
    answerAll(envelope);
    effects_.errors.clear();
    EXPECT_FALSE(merge(controller, 0)) << "a failed fetch";
    refreshLines();
    refreshFavourites();
    EXPECT_EQ(shownList(controller->today->todayList().value()), shownBefore);
    EXPECT_EQ(shownList(storage().getTodayList().value_or(QList<TodayListModel>())), shownBefore);
    EXPECT_EQ(boundIpOf(storage().getPortForwardList(), "40001"), "10.0.8.1");
    EXPECT_EQ(controller->lines->lineList().size(), 1);
    EXPECT_EQ(controller->favorites->favoriteList().size(), 1);
    EXPECT_EQ(effects_.errors,
              (QStringList{"Data parsing error\n-get_today_info-", "Data parsing error",
                           "Data parsing error\n-fetch_collect_ips-"}));
  }

  // One entry can't be read: the others show, and the line the answer names
  // offline keeps its port all the same.
  Json offline{
      {"sn", "SN-10.0.8.1"}, {"server", "gw-1"},    {"ip", "10.0.8.1"},
      {"country", "US"},     {"state", "TX"},       {"city", "dallas"},
      {"postal", "75001"},   {"status", "Offline"}, {"bind_time", std::to_string(kMergeNow - 100)}};
  Json lineEntry{{"ip", "10.0.9.3"}, {"country", "US"}, {"city", "D"},
                 {"sn", "S"},        {"server", "V"},   {"state", "TX"}};
  faults.set(
      "/v2/get_today_info",
      standin::HttpReply::json({{"code", 0}, {"data", Json::array({offline, {{"ip", 7}}})}}));
  faults.set("/v2/get_line_list",
             standin::HttpReply::json({{"code", 0}, {"data", Json::array({lineEntry, 7})}}));
  effects_.errors.clear();
  ASSERT_TRUE(merge(controller, 0));
  refreshLines();
  EXPECT_EQ(shownList(controller->today->todayList().value()), QStringList{"10.0.8.1 stale"});
  EXPECT_EQ(boundIpOf(storage().getPortForwardList(), "40001"), "10.0.8.1");
  ASSERT_EQ(controller->lines->lineList().size(), 1);
  EXPECT_EQ(controller->lines->lineList().at(0).ip, "10.0.9.3");

  // Null is an empty list; a huge list is read whole. A line missing from
  // them keeps its port.
  answerAll({{"code", 0}, {"msg", "success"}, {"data", nullptr}});
  ASSERT_TRUE(merge(controller, 0));
  refreshLines();
  refreshFavourites();
  EXPECT_TRUE(controller->today->todayList().value().isEmpty());
  EXPECT_TRUE(controller->lines->lineList().value().isEmpty());
  EXPECT_TRUE(controller->favorites->favoriteList().value().isEmpty());
  Json many = Json::array();
  for (int i = 0; i < 3000; ++i) {
    Json entry = offline;
    entry["ip"] = "10.7." + std::to_string(i / 256) + "." + std::to_string(i % 256);
    entry["status"] = "Online";
    many.push_back(entry);
  }
  faults.set("/v2/get_today_info", standin::HttpReply::json({{"code", 0}, {"data", many}}));
  ASSERT_TRUE(merge(controller, 0));
  EXPECT_EQ(controller->today->todayList().size(), 3000);
  EXPECT_EQ(boundIpOf(storage().getPortForwardList(), "40001"), "10.0.8.1");
  EXPECT_TRUE(effects_.errors.isEmpty()) << effects_.errors.join('\n').toStdString();
}

TEST_F(TodayListMerge, AnUnreadableStoredListFreesNoPort) {
  HomePageController* controller = signedIn();
  // A bound row whose line the provider lists offline.
  provide({"10.0.5.1", 100, 0, "ISP", false});
  bindRow(controller, QStringLiteral("40001"), QStringLiteral("10.0.5.1"));
  const QString apiKey = LocalStorage::perUserKeyName(setting::kApiTodayList, kUser);
  for (const QString& unreadable : {QStringLiteral("{not json"), QStringLiteral("[{\"ip\": 7}]")}) {
    SCOPED_TRACE(unreadable.toStdString());
    storage().store().setText(apiKey, unreadable);
    ASSERT_TRUE(merge(controller, 0));
    EXPECT_EQ(boundIpOf(controller->portBindings->portForwardList().value(), "40001"), "10.0.5.1");
    EXPECT_EQ(boundIpOf(storage().getPortForwardList(), "40001"), "10.0.5.1");
  }
  // Once the list reads again, the offline line's port is freed; a static IP's never is.
  controller->portBindings->bindRows({{.type = kPortFromStaticIP,
                                       .port = QStringLiteral("40002"),
                                       .ip = QStringLiteral("10.0.5.9")}});
  storage().updateAPITodayList({});
  ASSERT_TRUE(merge(controller, 0));
  EXPECT_EQ(boundIpOf(controller->portBindings->portForwardList().value(), "40001"), "");
  EXPECT_EQ(boundIpOf(controller->portBindings->portForwardList().value(), "40002"), "10.0.5.9");
}

TEST_F(TodayListMerge, TheRowsFollowTheStoredEntriesThatCarryAPort) {
  HomePageController* controller = signedIn();
  storage().saveBeginPort("40000");
  storage().savePortNum("10");
  storage().updateAPITodayList({storedEntry({"10.0.7.1", 100, true, "ISP", 40003, true}),
                                storedEntry({"10.0.7.2", 100, true, "ISP", 50000, true}),
                                storedEntry({"10.0.7.3", 100, true, "ISP", 0, false}),
                                storedEntry({"10.0.7.4", 100, true, "ISP", 40005, true}),
                                storedEntry({"10.0.7.5", 100, true, "ISP", 40006, true})});
  // The engine holds the first two at their ports, the fifth's port for
  // another line, and nothing at the fourth's.
  const EngineHolds engine({{.port = 40003, .sn = "S1", .clientIp = "10.0.7.1"},
                            {.port = 50000, .sn = "S2", .clientIp = "10.0.7.2"},
                            {.port = 40006, .sn = "S9", .clientIp = "10.0.9.9"}});
  controller->portBindings->syncPortForwardWithTodayApi(engine);
  const auto& rows = controller->portBindings->portForwardList().value();
  EXPECT_EQ(rows.size(), 11) << "the range and the bound row outside it";
  EXPECT_EQ(boundIpOf(rows, "40003"), "10.0.7.1");
  EXPECT_EQ(boundIpOf(rows, "50000"), "10.0.7.2");
  EXPECT_EQ(boundIpOf(rows, "40005"), "") << "a port no session backs stays free";
  EXPECT_EQ(boundIpOf(rows, "40006"), "") << "the engine serves another line there";
  for (const auto& row : rows) {
    if (row.isUsed()) {
      EXPECT_EQ(row.type, kPortFromToday);
    }
  }

  // Without a stored count the range is its first port alone.
  storage().removeSetting(setting::kPortNum);
  storage().updateAPITodayList({});
  storage().updateTodayList({});
  StoredPortTable(storage(), services_.clock).freePortForwardList();
  controller->portBindings->syncPortForwardWithTodayApi(EngineHolds({}));
  EXPECT_EQ(controller->portBindings->portForwardList().size(), 1);
  EXPECT_EQ(controller->portBindings->portForwardList().at(0).port, "40000");
}

TEST_F(TodayListMerge, TheStoredListsLoadInEitherBillingMode) {
  HomePageController* controller = signedIn();
  QList<TodayListModel> today{storedEntry({"10.0.6.1", 500})};
  today.front().isIPBind = true;
  storage().updateTodayList(today);
  Stored offline = {"10.0.6.9", 100};
  TodayListModel offlineEntry = storedEntry(offline);
  offlineEntry.status = QStringLiteral("Offline");
  storage().updateAPITodayList({storedEntry({"10.0.6.2", 100, false}),
                                storedEntry({"10.0.6.3", 2 * kDay, true}), offlineEntry});
  bindRow(controller, QStringLiteral("40001"), QStringLiteral("10.0.6.2"));
  bindRow(controller, QStringLiteral("40002"), QStringLiteral("10.0.6.9"));
  bindRow(controller, QStringLiteral("40003"), QStringLiteral("10.0.6.8"));
  controller->today->AddLoclTodayList();
  EXPECT_EQ(shownList(controller->today->todayList().value()),
            (QStringList{"10.0.6.2 api", "10.0.6.1", "10.0.6.9 api"}))
      << "the API entry of the other mode shows until the next merge; the old one is gone";
  EXPECT_TRUE(controller->today->todayHasApiTag().value());
  EXPECT_FALSE(controller->today->todayHasTrafficTag().value());
  EXPECT_EQ(boundIpOf(controller->portBindings->portForwardList().value(), "40001"), "10.0.6.2");
  EXPECT_EQ(boundIpOf(controller->portBindings->portForwardList().value(), "40002"), "")
      << "the stored list names the line offline";
  EXPECT_EQ(boundIpOf(controller->portBindings->portForwardList().value(), "40003"), "10.0.6.8")
      << "a line the stored lists lack keeps its port";
}

}  // namespace
}  // namespace kiv::ui
