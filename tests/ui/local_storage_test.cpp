// The locally kept lists: age limits at their boundaries, per-user keys,
// additions that free a port, stored lists with an unreadable entry, and the
// port table's rebuilds.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <ostream>

#include "pages/home/controller/stored_port_table.h"
#include "support/qstring_printer.h"
#include "support/test_services.h"
#include "utils/key_value_store.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

// The pinned "now" of each test. Ages are taken from it exactly, so a limit can be tested to the
// second.
constexpr qint64 kNow = 1'700'000'000;

// The bind time is written as text: an age of 86400 gives "1699913600", and a negative age lies in
// the future. The port fills port, BindPort and isBind together, so an entry is either bound in
// all three or in none.
TodayListModel entry(const QString& ip, qint64 age, std::optional<int> port = std::nullopt) {
  TodayListModel e("sn-" + ip, "srv", ip, QString::number(kNow - age), "US", "CA", "LA", "90001");
  e.port = port;
  if (port) e.BindPort = QString::number(*port);
  e.isBind = port.has_value();
  return e;
}

QStringList ipsOf(const QList<TodayListModel>& list) {
  QStringList ips;
  for (const auto& e : list) ips.append(e.ip);
  return ips;
}

QStringList portsOf(const QList<PortForwardModel>& rows) {
  QStringList ports;
  for (const auto& row : rows) ports.append(row.port);
  return ports;
}

QStringList usedPortsOf(const QList<PortForwardModel>& rows) {
  QStringList ports;
  for (const auto& row : rows) {
    if (row.isUsed()) ports.append(row.port);
  }
  return ports;
}

class LocalLists : public ::testing::Test {
 protected:
  void SetUp() override { services_.clock.pinned = kNow; }

  LocalStorage& storage() { return services_.storage(); }
  // The stored port table as the port bindings change it.
  StoredPortTable portTable() { return StoredPortTable(storage(), services_.clock); }

  // The keys of the kept lists depend on the stored user name, so calling this switches which
  // lists the storage reads and writes from then on.
  void signIn(const QString& user) {
    LoginModel login;
    login.info = LoginInfoModel{};
    login.info->username = user;
    storage().saveLoginModel(login);
  }
  // The second value is a count, not the last port: "50000" and "10" cover 50000 to 50009.
  void setRange(const QString& begin, const QString& count) {
    storage().saveBeginPort(begin);
    storage().savePortNum(count);
  }
  // The marker keeps a setting that is absent apart from one that holds an empty text.
  QString storedText(const setting::TextKey& key) {
    return storage().readSetting(key).value_or("<absent>");
  }
  // Reads the raw text past LocalStorage, which shows what is really stored before any age limit
  // or dropped entry. An absent key becomes JSON null instead of a parse error. The key is taken
  // as it stands, so a bare list key finds the list of the signed-out state.
  Json storedJson(const QString& key) {
    return Json::parse(services_.store().text(key).value_or("null").toStdString());
  }
  static PortForwardModel usedRow(const QString& port, const QString& ip) {
    PortForwardModel row = PortForwardModel::freeRow(port);
    row.type = 2;
    row.bindIP = ip;
    return row;
  }
  // Writes the rows without going through the port table, so a test can store duplicates, an empty
  // port or an unsorted order.
  void storeRows(const QList<PortForwardModel>& rows) {
    storage().writeSetting(setting::kPortForwardListData,
                           model_json::dump(model_json::arrayOf(rows)));
  }

  // Each test gets its own fixture object and so its own services. portTable() makes a new object
  // at each call, so tests that chain calls rely on the table as it was stored in between.
  test::TestServices services_;
};

TEST_F(LocalLists, NothingStoredIsNoneButAnEmptyListIsEmpty) {
  EXPECT_FALSE(storage().getTodayList());
  EXPECT_FALSE(storage().getAPITodayList());
  EXPECT_FALSE(storage().getApiHistoryList());
  // Storing an empty list leaves a value behind, so the next read returns an empty list and no
  // longer std::nullopt.
  storage().updateTodayList({});
  ASSERT_TRUE(storage().getTodayList());
  EXPECT_TRUE(storage().getTodayList()->isEmpty());
}

TEST_F(LocalLists, ReadsDropEntriesAsOldAsTheEffectiveTime) {
  // Without a readable bind time there is no age to compare, so this entry is kept whatever the
  // limit is.
  TodayListModel unaged = entry("no-time", 0);
  unaged.bind_time = "null";
  const QList<TodayListModel> stored = {entry("fresh", 0), entry("just-inside", 86399),
                                        entry("at-limit", 86400), unaged, entry("future", -5)};
  storage().updateTodayList(stored);
  storage().updateAPITodayList(stored);
  // No config is stored yet, and the limit is 86400 seconds: an age of 86399 stays and exactly
  // 86400 goes. The entry from the future has an age of -5 and stays as well.
  const QStringList kept = {"fresh", "just-inside", "no-time", "future"};
  EXPECT_EQ(ipsOf(storage().getTodayList().value()), kept);
  EXPECT_EQ(ipsOf(storage().getAPITodayList().value()), kept);
  // The read only filters; the stored list stays whole.
  EXPECT_EQ(storedJson("TodayListData").size(), 5u);

  ConfigModel config;
  // The limit is stored as text and takes effect at the next read: with 3600, an age of 3599 is
  // kept and 3600 dropped.
  config.effective_time = "3600";
  storage().saveConfigModel(config);
  storage().updateTodayList({entry("a", 3599), entry("b", 3600)});
  EXPECT_EQ(ipsOf(storage().getTodayList().value()), QStringList{"a"});
}

TEST_F(LocalLists, RemovingOldApiEntriesKeepsTheLimitAndStoresTheRest) {
  QList<TodayListModel> list = {entry("at-limit", 86400), entry("older", 86401),
                                entry("fresh", 10)};
  // The boundary differs from that of the reads: here an entry goes only when it is older than the
  // limit, so 86400 stays and 86401 is removed. The list is changed in place and the same result
  // is stored.
  storage().removeAPIMoreThanSeconds(list, 86400);
  EXPECT_EQ(ipsOf(list), (QStringList{"at-limit", "fresh"}));
  const Json stored = storedJson("kAPITodayList");
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0]["ip"], "at-limit");
}

TEST_F(LocalLists, OneUnreadableEntryKeepsTheOthers) {
  Json stored = model_json::arrayOf(QList<TodayListModel>{entry("a", 1), entry("b", 2)});
  // The stored order is now "a", the broken object, "b" and the number 42: one entry lacks most
  // fields and one is no object at all. Reads skip both and keep the order of the rest.
  stored.insert(stored.begin() + 1, Json{{"ip", "broken"}});
  stored.push_back(42);
  services_.store().setText("TodayListData", model_json::dump(stored));
  services_.store().setText("ApiHistoryList", model_json::dump(stored));

  EXPECT_EQ(ipsOf(storage().getTodayList().value()), (QStringList{"a", "b"}));
  EXPECT_EQ(ipsOf(storage().getApiHistoryList().value()), (QStringList{"a", "b"}));
  // An addition keeps the unreadable entries as they were stored.
  storage().addTodayList(entry("c", 0));
  const Json after = storedJson("TodayListData");
  // Four stored entries plus the new one in front make five, which moves the broken object from
  // index 1 to index 2. Had the addition written back the filtered list, only three would be left.
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after[0]["ip"], "c");
  EXPECT_EQ(after[2], (Json{{"ip", "broken"}}));
}

TEST_F(LocalLists, TextThatIsNotAListReadsAsNothingStored) {
  // The first text cannot be parsed, while the second is valid JSON but an object instead of a
  // list. Both read as absent, and the next addition starts a new list in their place.
  for (const char* text : {"not json", "{\"a\":1}"}) {
    SCOPED_TRACE(text);
    services_.store().setText("TodayListData", text);
    EXPECT_FALSE(storage().getTodayList());
    storage().addTodayList(entry("new", 0));
    EXPECT_EQ(ipsOf(storage().getTodayList().value()), QStringList{"new"});
  }
}

// Adding "a" a second time puts it in front and leaves the earlier "a" where it was.
TEST_F(LocalLists, AdditionsGoToTheFrontWithoutDeduplication) {
  storage().addTodayList(entry("a", 0));
  storage().addTodayList(entry("b", 0));
  storage().addTodayList(entry("a", 0));
  EXPECT_EQ(ipsOf(storage().getTodayList().value()), (QStringList{"a", "b", "a"}));

  storage().updateApiHistoryList({entry("x", 0), entry("y", 86399), entry("old", 86400)});
  // The entries of one call are put in front one after another, so "a", "b", "c" end up as "c",
  // "b", "a" ahead of the older ones. "old" has reached the limit and is missing from the result.
  storage().addApiHistoryList({entry("a", 0), entry("b", 0), entry("c", 0)});
  // The history keeps the entries of the effective time.
  EXPECT_EQ(ipsOf(storage().getApiHistoryList().value()), (QStringList{"c", "b", "a", "x", "y"}));
}

TEST_F(LocalLists, ApiAdditionFreesItsPortInOlderEntries) {
  storage().addAPITodayList(entry("first", 5, 50001), 50001);
  EXPECT_EQ(storedJson("kAPITodayList").size(), 1u);
  storage().addAPITodayList(entry("other", 4, 50002), 50002);
  // Port 50001 passes from "first" to "second". The older entry stays in the list but loses its
  // binding, and "other" on 50002 is untouched.
  storage().addAPITodayList(entry("second", 3, 50001), 50001);

  const auto list = storage().getAPITodayList().value();
  ASSERT_EQ(ipsOf(list), (QStringList{"second", "other", "first"}));
  EXPECT_EQ(list[2].BindPort, "");
  // A freed port reads as 0, not as an absent value; BindPort becomes empty and isBind false at
  // the same time.
  EXPECT_EQ(list[2].port, 0);
  EXPECT_EQ(list[2].isBind, false);
  EXPECT_EQ(list[1].port, 50002);
  EXPECT_EQ(list[1].isBind, true);
  EXPECT_EQ(list[0].port, 50001);

  // Without a port nothing is freed.
  storage().addAPITodayList(entry("portless", 0), std::nullopt);
  // "second" has moved to index 1 behind the new entry and still holds its port.
  EXPECT_EQ(storage().getAPITodayList().value()[1].port, 50001);
}

TEST_F(LocalLists, BackToBackAdditionsLoseNothing) {
  // Each entry has its own port, 50000 to 50029, so no addition frees another. All share one bind
  // time because the clock is pinned, and none may replace another for that reason.
  for (int i = 0; i < 30; ++i)
    storage().addAPITodayList(entry(QString::number(i), 0, 50000 + i), 50000 + i);
  EXPECT_EQ(storage().getAPITodayList().value().size(), 30);
}

TEST_F(LocalLists, EachUserHasListsOfTheirOwn) {
  signIn("alice");
  storage().addTodayList(entry("alice-line", 0));
  storage().addAPITodayList(entry("alice-api", 0, 50001), 50001);
  // User names are compared with their case, so "Alice" starts with no lists although "alice" has
  // both.
  signIn("Alice");
  EXPECT_FALSE(storage().getTodayList());
  EXPECT_FALSE(storage().getAPITodayList());
  storage().addTodayList(entry("Alice-line", 0));
  // Storing no login signs the user out; lists are then kept for nobody and stay apart from those
  // of both users.
  storage().saveLoginModel(std::nullopt);
  EXPECT_FALSE(storage().getTodayList());
  storage().addTodayList(entry("nobody-line", 0));

  signIn("alice");
  EXPECT_EQ(ipsOf(storage().getTodayList().value()), QStringList{"alice-line"});
  EXPECT_EQ(ipsOf(storage().getAPITodayList().value()), QStringList{"alice-api"});
  // Acts on the user signed in at that moment, here "alice".
  storage().RemoveLocaAPITodayList();
  EXPECT_FALSE(storage().getAPITodayList());
  signIn("Alice");
  EXPECT_EQ(ipsOf(storage().getTodayList().value()), QStringList{"Alice-line"});
  // Signed out, the list lives under the bare prefix.
  const Json nobody = storedJson("TodayListData");
  ASSERT_EQ(nobody.size(), 1u);
  EXPECT_EQ(nobody[0]["ip"], "nobody-line");
}

TEST_F(LocalLists, PortTableDefaultsFollowTheStoredRange) {
  // With neither a range nor a table stored, the defaults give 50 rows starting at port 30000.
  EXPECT_EQ(storage().getPortForwardList().size(), 50);
  EXPECT_EQ(storage().getPortForwardList().first().port, "30000");

  setRange("50000", "10");
  // A stored table without rows is treated like a missing one: the read builds the range and also
  // stores it, as the ten stored rows below show.
  storage().writeSetting(setting::kPortForwardListData, "[]");
  const auto rows = storage().getPortForwardList();
  EXPECT_EQ(portsOf(rows).first(), "50000");
  EXPECT_EQ(portsOf(rows).last(), "50009");
  EXPECT_EQ(storedJson("PortForwardListData").size(), 10u);
  EXPECT_EQ(rows.first().toJson().dump(), PortForwardModel::freeRow("50000").toJson().dump());

  // The table never goes past the last port, whatever the stored count.
  storage().removeSetting(setting::kPortForwardListData);
  // Begin plus count would end at 100065529, so the table is cut at 65535. The stored table was
  // removed beforehand so that the rows are built from this range and not read back.
  setRange("65530", "100000000");
  EXPECT_EQ(portsOf(storage().getPortForwardList()).last(), "65535");
  storage().removeSetting(setting::kPortForwardListData);
  setRange("50000", "0");
  EXPECT_TRUE(storage().getPortForwardList().isEmpty());
}

TEST_F(LocalLists, BindingAnInvalidPortChangesNothing) {
  setRange("50000", "10");
  // Covers zero, a negative number, letters, an empty text and a number with a leading space. The
  // call still returns the ten default rows but must not store them.
  for (const char* port : {"0", "-1", "abc", "", " 50001"}) {
    SCOPED_TRACE(port);
    EXPECT_EQ(portTable().updatePortForwardList(2, port, "1.2.3.4", "LA", "US").size(), 10);
    EXPECT_FALSE(storage().hasSetting(setting::kPortForwardListData));
  }
  // With a table already stored, the same refusal returns that table as it is, without filling it
  // up to the range.
  storeRows({usedRow("50001", "9.9.9.9")});
  const auto rows = portTable().updatePortForwardList(2, "x", "1.2.3.4", "LA", "US");
  EXPECT_EQ(portsOf(rows), QStringList{"50001"});
  EXPECT_EQ(storedJson("PortForwardListData").size(), 1u);
}

TEST_F(LocalLists, BindingOnAnEmptyStoreBuildsTheRange) {
  setRange("50000", "10");
  auto rows = portTable().updatePortForwardList(2, "50005", "1.2.3.4", "LA", "US");
  EXPECT_EQ(rows.size(), 10);
  EXPECT_EQ(usedPortsOf(rows), QStringList{"50005"});
  // Index 5 is port 50005, because the rows run in order from 50000.
  EXPECT_EQ(rows[5].type, 2);
  EXPECT_EQ(rows[5].Country, "US");
  EXPECT_EQ(usedPortsOf(storage().getPortForwardList()), QStringList{"50005"});

  // A port outside the range leads the stored table and is returned last.
  storage().removeSetting(setting::kPortForwardListData);
  rows = portTable().updatePortForwardList(2, "60000", "1.2.3.4", "LA", "US");
  EXPECT_EQ(rows.size(), 11);
  EXPECT_EQ(rows.last().port, "60000");
  const Json stored = storedJson("PortForwardListData");
  ASSERT_EQ(stored.size(), 11u);
  EXPECT_EQ(stored[0]["port"], "60000");
  EXPECT_EQ(stored[0]["bindIP"], "1.2.3.4");
}

TEST_F(LocalLists, BindingMergesRowsOfOnePortAndSortsByPort) {
  // Port 50001 is stored twice, and the bound row wins over the free one although it comes later.
  // The row with an empty port is dropped, and the remaining two are put in port order.
  storeRows({PortForwardModel::freeRow("50001"), PortForwardModel::freeRow("50000"),
             usedRow("50001", "9.9.9.9"), PortForwardModel::freeRow("")});
  LineModel line{
      .ip = "1.2.3.4", .country = "US", .city = "LA", .sn = "s", .server = "v", .state = "CA"};
  auto rows =
      portTable().updatePortForwardList(1, "50000", "1.2.3.4", "LA", "US", {.lineModel = line});
  ASSERT_EQ(portsOf(rows), (QStringList{"50000", "50001"}));
  EXPECT_EQ(rows[0].lineModel->ip, "1.2.3.4");
  EXPECT_EQ(rows[1].bindIP, "9.9.9.9");

  // Re-binding replaces every bound value; absent ones clear the fields.
  rows = portTable().updatePortForwardList(3, "50000", "5.5.5.5", std::nullopt, std::nullopt);
  EXPECT_EQ(rows[0].type, 3);
  EXPECT_FALSE(rows[0].lineModel);
  EXPECT_FALSE(rows[0].city);
  // A port without a row is appended.
  rows = portTable().updatePortForwardList(2, "40000", "6.6.6.6", "LA", "US");
  EXPECT_EQ(portsOf(rows), (QStringList{"50000", "50001", "40000"}));
  EXPECT_EQ(portsOf(storage().getPortForwardList()), (QStringList{"50000", "50001", "40000"}));
}

TEST_F(LocalLists, RangeUpdateKeepsBoundRows) {
  storeRows({usedRow("40000", "4.4.4.4"), PortForwardModel::freeRow("30000"),
             usedRow("50005", "5.5.5.5")});
  // Both ends are ports and inclusive, unlike the begin and count of setRange(). The free row
  // 30000 is dropped, the bound 40000 stays in front of the range, and 50005 keeps its binding
  // inside it, which makes eleven rows.
  const auto rows = portTable().updateBeginPortAndEndPort(50000, 50009);
  QStringList expected = {"40000"};
  for (int p = 50000; p <= 50009; ++p) expected.append(QString::number(p));
  EXPECT_EQ(portsOf(rows), expected);
  EXPECT_EQ(usedPortsOf(rows), (QStringList{"40000", "50005"}));
  EXPECT_EQ(portsOf(storage().getPortForwardList()), expected);
}

TEST_F(LocalLists, ReloadDropsFreeRowsOutsideTheRange) {
  setRange("50000", "3");
  // Nothing is stored yet, so the whole range of three ports is built.
  EXPECT_EQ(portsOf(portTable().updateSetPort()), (QStringList{"50000", "50001", "50002"}));

  // The range is still 50000 to 50002, so the free rows 49999 and 50003 lie just outside on either
  // side and go. The bound 40000 stays despite lying outside, and the surviving rows keep their
  // stored order.
  storeRows({PortForwardModel::freeRow("49999"), usedRow("40000", "4.4.4.4"),
             PortForwardModel::freeRow("50002"), PortForwardModel::freeRow("50003"),
             PortForwardModel::freeRow("50000")});
  // Range ports without a row are not added back.
  EXPECT_EQ(portsOf(portTable().updateSetPort()), (QStringList{"40000", "50002", "50000"}));
}

TEST_F(LocalLists, FreeingClearsTheBindingAndKeepsThePort) {
  setRange("50000", "10");
  portTable().updatePortForwardList(2, "50005", "1.2.3.4", "LA", "US",
                                    {.todayListModel = entry("1.2.3.4", 0, 50005)});
  portTable().updatePortForwardList(2, "50006", "1.2.3.5", "LA", "US");
  auto rows = portTable().freePortForward("50005");
  EXPECT_EQ(rows.size(), 10);
  // Comparing the whole JSON shows that nothing of the binding is left, including the today entry
  // that was attached to it.
  EXPECT_EQ(rows[5].toJson().dump(), PortForwardModel::freeRow("50005").toJson().dump());
  EXPECT_EQ(usedPortsOf(rows), QStringList{"50006"});
  // Freeing a port that has no row changes nothing: 50006 remains the only bound one.
  EXPECT_EQ(usedPortsOf(portTable().freePortForward("12345")), QStringList{"50006"});
  // Frees every binding but removes no row, so the ten ports are still there afterwards.
  EXPECT_TRUE(usedPortsOf(portTable().freePortForwardList()).isEmpty());
  EXPECT_EQ(storage().getPortForwardList().size(), 10);

  // With nothing stored both store the default rows.
  storage().removeSetting(setting::kPortForwardListData);
  // The port is not bound here, yet the call still builds the ten rows of the range and stores
  // them.
  EXPECT_EQ(portTable().freePortForward("50001").size(), 10);
  EXPECT_TRUE(storage().hasSetting(setting::kPortForwardListData));
  storage().removeSetting(setting::kPortForwardListData);
  EXPECT_EQ(portTable().freePortForwardList().size(), 10);
  EXPECT_TRUE(storage().hasSetting(setting::kPortForwardListData));
}

TEST_F(LocalLists, CachedLocationTablesKeepTheirOrderAndReadableEntries) {
  EXPECT_FALSE(storage().getPostalJsonMap());
  EXPECT_FALSE(storage().getIspJsonMap());
  EXPECT_FALSE(storage().getAreaJsonList());

  // The postal entry without a name is skipped and the two around it stay. The country with an
  // empty list is kept, and the countries come back in the order of the text, not sorted.
  storage().writeSetting(
      setting::kPostalJson,
      R"({"US":[{"name":"10001"},{"bad":1},{"name":"94016"}],"__all__":[],"AR":[{"name":"1"}]})");
  // "BR" holds a text where a list is expected, so the whole country is dropped. The empty object
  // under "DE" is kept, with an empty code.
  storage().writeSetting(setting::kIspJson,
                         R"({"DE":[{"code":"t","name":"Telekom"},{}],"BR":"x"})");
  // The middle area has a number as its code and is skipped. "FR" has no state list and is still
  // read, so that list is optional.
  storage().writeSetting(
      setting::kAreaJson,
      R"([{"code":"US","name":"United States","state_list":[{"code":"NY","name":"New York",)"
      R"("city_list":[{"code":"NYC","name":"New York"}]}]},{"code":1},{"code":"FR","name":"F"}])");

  const auto postal = storage().getPostalJsonMap().value();
  ASSERT_EQ(postal.size(), 3);
  EXPECT_EQ(postal[0].first, "US");
  EXPECT_EQ(postal[0].second.size(), 2);
  EXPECT_EQ(postal[0].second[1].name, "94016");
  EXPECT_EQ(postal[1].first, "__all__");
  EXPECT_EQ(postal[2].first, "AR");

  const auto isp = storage().getIspJsonMap().value();
  ASSERT_EQ(isp.size(), 1);
  EXPECT_EQ(isp[0].second[1].code, "");

  const auto areas = storage().getAreaJsonList().value();
  ASSERT_EQ(areas.size(), 2);
  EXPECT_EQ(areas[0].state_list[0].city_list[0].code, "NYC");
  EXPECT_EQ(areas[1].code, "FR");
}

TEST_F(LocalLists, DefaultBillingModel) {
  // Reads as 0 while nothing is stored; a value saved later is kept as text, so 1 is found in the
  // store as "1".
  EXPECT_EQ(storage().LocaGetDefualDM(), 0);
  storage().LocaAddDefualDM(1);
  EXPECT_EQ(storage().LocaGetDefualDM(), 1);
  EXPECT_EQ(storedText(setting::TextKey{"DefualDM"}), "1");
}

}  // namespace
}  // namespace kiv::ui
