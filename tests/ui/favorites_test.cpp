// The favourites of the home controller against the stand-in: adding one
// (with the serial the provider knows), saving its remark through the remark
// dialog's operations, removing one and every offline one, the fetch of
// each billing mode, the favourites' search, and their filter as a table.
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/navigation_part.h"
#include "pages/home/viewmodel/favorite_list_filter_utils.h"
#include "standin/user_lists.h"
#include "support/home_controller_fixture.h"
#include "support/part_probe.h"
#include "support/qstring_printer.h"
#include "support/today_list_probe.h"
#include "utils/crypto_utils.h"

namespace kiv::ui {
namespace {

using test::waitUntil;

class FavoritesTest : public HomePageControllerTest {
 protected:
  // Signed in, with the line list loaded and its first three lines extracted
  // (charged through the gateway, as a binding does): the account's today
  // list at the stand-in.
  HomePageController* signedIn() {
    // The sign-in is stored before start(), so the controller comes up signed in and loads the
    // line list without a login call.
    storeSignIn();
    auto* c = start();
    EXPECT_TRUE(waitUntil([&] { return c->lines->lineList().size() >= 3; }));
    for (int i = 0; i < 3; ++i) {
      const LineModel& line = c->lines->lineList().at(i);
      provider_.extract(kUser, line.ip.toStdString(),
                        CryptoUtils::tavroskDecrypto(line.sn).toStdString());
    }
    // The sign-in's own fetches of the (empty) favourites and of the today
    // list are out: a case that counts them starts after.
    EXPECT_TRUE(waitUntil([&] { return countOf("/api/fetch_collect_ips") == 1; }));
    // At least one is enough here, since this list may be fetched more than once; the favourites
    // are awaited at exactly one.
    EXPECT_TRUE(waitUntil([&] { return countOf("/v2/get_today_info") >= 1; }));
    return c;
  }

  // The favourite as the provider keeps it for the account.
  void collectAtTheProvider(const QString& ip, const QString& remark = {}) {
    standin::TodayEntry line;
    line.serial = "SN-" + ip.toStdString();
    line.sn = line.serial;
    line.ip = ip.toStdString();
    line.country = "US";
    line.state = "TX";
    line.city = "dallas";
    provider_.standin().account().lists.addFavourite(kUser, {line, remark.toStdString(), 1});
  }

  // Gives one value per request to the path, in the order logged. A request without the field adds
  // an empty text instead of being skipped, so comparing with a one-element list also proves that
  // exactly one request was sent.
  QStringList formValues(const std::string& path, const char* field) {
    QStringList values;
    for (const auto& entry : provider_.standin().requestLog().entries()) {
      if (entry.value("path", "") != path) continue;
      values.append(QString::fromStdString(entry["form"].value(field, "")));
    }
    return values;
  }
};

TEST_F(FavoritesTest, AddSaveARemarkAndRemove) {
  auto* c = signedIn();
  const LineModel line = c->lines->lineList().at(0);

  c->favorites->NewFavoerite(line.ip, line.sn);
  ASSERT_TRUE(waitUntil([&] { return c->favorites->favoriteList().size() == 1; }));
  EXPECT_TRUE(effects_.toastsOf(ToastKind::Success).contains("IP collection succeeded"));
  // A copy, because the list changes below: the saved entry is measured against its postal and
  // bind_time, and its ip and sn name the favourite to remove at the end.
  const FavoriteListModel favorite = c->favorites->favoriteList().at(0);
  EXPECT_EQ(favorite.ip, line.ip);
  // A missing latency becomes 0, and so does text that is no number; both lie outside 30 to 98 and
  // fail the check.
  const int ping = favorite.ping.value_or("0").toInt();
  EXPECT_TRUE(ping >= 30 && ping <= 98) << ping;

  // The remark dialog opens with the current remark, and closes at once.
  c->favorites->openRemark(favorite);
  EXPECT_TRUE(c->chrome.isOpen(RootPageChrome::Overlay::Note).value());
  // A favourite without a remark must open the dialog with an empty field.
  EXPECT_EQ(c->dialogFields.remarkController.text(), favorite.remark.value_or(QString()));
  c->dialogFields.remarkController.setText("fast one");
  // confirmRemark() takes no arguments: the favourite comes from the openRemark() call before it
  // and the words from the dialog's field, so the text has to be set between the two.
  c->favorites->confirmRemark();
  EXPECT_FALSE(c->chrome.isOpen(RootPageChrome::Overlay::Note).value());
  ASSERT_TRUE(waitUntil([&] { return c->favorites->favoriteList().at(0).remark == "fast one"; }));
  const FavoriteListModel saved = c->favorites->favoriteList().at(0);
  EXPECT_EQ(saved.status, "Online");
  EXPECT_FALSE(saved.ping.has_value()) << "no latency until the next fetch";
  EXPECT_EQ(saved.postal, favorite.postal) << "the favourite keeps its own place";
  EXPECT_EQ(saved.bind_time, favorite.bind_time);
  EXPECT_EQ(formValues("/api/update_collect_ip", "remark"), QStringList{"fast one"});

  // The provider kept it.
  c->favorites->MiangetCollectListRequest();
  // The latency marks the arrival of the fetched list, because the entry saved above has none.
  // Waiting for the remark would succeed at once on the old entry and prove nothing about the
  // provider.
  ASSERT_TRUE(waitUntil([&] { return c->favorites->favoriteList().at(0).ping.has_value(); }));
  EXPECT_EQ(c->favorites->favoriteList().at(0).remark, "fast one");

  c->favorites->NewCancelFavorite(favorite.ip, favorite.sn);
  ASSERT_TRUE(waitUntil([&] { return c->favorites->favoriteList().value().isEmpty(); }));
  EXPECT_TRUE(effects_.toastsOf(ToastKind::Success).contains("Unfavorite succeeded"));
}

// The today entry shown may carry a serial the provider no longer knows the
// line by: then the provider's today list names the serial to collect.
TEST_F(FavoritesTest, AddingTakesTheSerialFromTheProvidersTodayListWhenNeeded) {
  auto* c = signedIn();
  const struct {
    const char* name;
    int line;
    const char* givenSerial;  // null: the line's own
    bool asksForTheTodayList;
    bool collected;
  } cases[] = {
      {"shown with that serial", 0, nullptr, false, true},
      {"shown with another serial", 1, "SN-stale", true, true},
      {"not an address of today", -1, "SN-x", true, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const LineModel line =
        row.line >= 0 ? c->lines->lineList().at(row.line) : LineModel{.ip = "192.0.2.1"};
    TodayListModel shown;
    shown.ip = line.ip;
    shown.sn = line.sn;
    today_probe::show(*c, QList<TodayListModel>{shown});
    provider_.standin().requestLog().clear();
    effects_.toasts.clear();
    effects_.errors.clear();

    c->favorites->NewFavoerite(line.ip, row.givenSerial ? QString(row.givenSerial) : line.sn);
    // The wait is on the toasts in the failing case too, so an error has to appear there as well
    // as in errors.
    ASSERT_TRUE(waitUntil([&] { return !effects_.toasts.isEmpty(); }));
    EXPECT_EQ(countOf("/v2/get_today_info"), row.asksForTheTodayList ? 1 : 0);
    if (row.collected) {
      EXPECT_EQ(formValues("/api/add_collect_ip", "sn"), QStringList{line.sn})
          << "the serial the provider knows";
      EXPECT_EQ(effects_.toasts.front(), "IP collection succeeded");
    } else {
      EXPECT_EQ(countOf("/api/add_collect_ip"), 0);
      EXPECT_EQ(effects_.errors, QStringList{"This record was not found in Today's list"});
    }
  }
}

// The status is compared exactly, case included: of the four favourites "online", no status and
// "Offline" are removed, which makes three requests.
TEST_F(FavoritesTest, UnfavoritingTheOfflineOnesSparesOnlyTheExactlyOnline) {
  auto* c = signedIn();
  const struct {
    const char* ip;
    std::optional<QString> status;
  } favorites[] = {{"192.0.2.1", "Online"},
                   {"192.0.2.2", "online"},
                   {"192.0.2.3", std::nullopt},
                   {"192.0.2.4", "Offline"}};
  QList<FavoriteListModel> list;
  for (const auto& f : favorites) {
    FavoriteListModel favorite;
    favorite.ip = f.ip;
    favorite.sn = QStringLiteral("SN-") + f.ip;
    favorite.status = f.status;
    list.append(favorite);
  }
  // These entries exist only in the controller, not at the provider, so the case checks the
  // requests sent and not the list that remains.
  c->favorites->showEntries(list);
  provider_.standin().requestLog().clear();

  c->favorites->unfavoriteAllOffline();
  ASSERT_TRUE(waitUntil([&] { return countOf("/api/del_collect_ip") == 3; }));
  // All requests leave at once; they may arrive in any order.
  QStringList removed = formValues("/api/del_collect_ip", "ip");
  removed.sort();
  EXPECT_EQ(removed, QStringList({"192.0.2.2", "192.0.2.3", "192.0.2.4"}));

  c->favorites->showEntries(QList<FavoriteListModel>{list.front()});
  provider_.standin().requestLog().clear();
  c->favorites->unfavoriteAllOffline();
  // A request that must not come gives nothing to wait for, so a fixed pause lets a stray one
  // reach the log before the count.
  QTest::qWait(100);
  EXPECT_EQ(countOf("/api/del_collect_ip"), 0) << "nothing offline, nothing sent";
}

TEST_F(FavoritesTest, TheFavouritesTabFetchesTheFavouritesOfTheBillingMode) {
  auto* c = signedIn();
  collectAtTheProvider("192.0.2.10");
  for (const bool ipBilling : {true, false}) {
    SCOPED_TRACE(ipBilling ? "IP billing" : "traffic billing");
    // The mode is set before the tab is clicked, because the click starts the fetch whose form
    // depends on it.
    PartProbe::markIpBilling(*c->account, ipBilling);
    provider_.standin().requestLog().clear();
    effects_.events.clear();
    c->navigation->ispProxyTopNavigationClick(3, false);
    EXPECT_TRUE(c->chrome.isFavoriteTab().value());
    const auto fetch = provider_.requestFor("/api/fetch_collect_ips");
    ASSERT_TRUE(fetch.has_value());
    // With IP billing the field must be absent altogether, not merely empty.
    EXPECT_EQ((*fetch)["form"].contains("type"), !ipBilling);
    if (!ipBilling) {
      EXPECT_EQ((*fetch)["form"]["type"], "flow");
    }
    EXPECT_TRUE(effects_.events.contains("loading")) << "under the loading overlay";
  }
}

TEST_F(FavoritesTest, SearchKeepsTheMatchingFavouritesAndSaysHowMany) {
  auto* c = signedIn();
  for (const char* ip : {"192.0.2.10", "192.0.2.20", "198.51.100.30"}) collectAtTheProvider(ip);
  c->navigation->ispProxyTopNavigationClick(3, false);
  ASSERT_TRUE(waitUntil([&] { return c->favorites->favoriteList().size() == 3; }));
  HomeSearchViewModel& bar = *c->homeSearchViewModel;
  const struct {
    const char* name;
    const char* start;
    const char* end;
    int shown;
    const char* toast;  // null: none
  } searches[] = {
      {"range", "192.0.2.25", "192.0.2.0", 2, "Search success: 2"},
      {"no match", "203.0.113.1", "", 0, "No matching IP found"},
      {"nothing asked", "", "", 3, nullptr},
  };
  for (const auto& search : searches) {
    SCOPED_TRACE(search.name);
    // On the favourites tab the search reads the same address fields as the line list's picker.
    bar.lineListPicker.startIpController.setText(search.start);
    bar.lineListPicker.endIpController.setText(search.end);
    effects_.toasts.clear();
    provider_.standin().requestLog().clear();
    c->ispProxyFilterViewModel->search();
    ASSERT_TRUE(waitUntil([&] { return countOf("/api/fetch_collect_ips") == 1; }));
    // The count above shows only that the request arrived, not that its answer was applied. The
    // sizes run 3, 2, 0, 3, each unlike the one before, so this wait cannot pass on the previous
    // list; a new search should keep that up.
    ASSERT_TRUE(waitUntil([&] { return c->favorites->favoriteList().size() == search.shown; }));
    // Leaves time for a late or second toast, without which the search expecting none would prove
    // little.
    QTest::qWait(50);
    EXPECT_EQ(effects_.toasts, search.toast ? QStringList{search.toast} : QStringList());
    EXPECT_EQ(c->favorites->favoriteListFilter().value().startIp, search.start);
  }
}

// ---- The favourites' filter ----

FavoriteListModel favoriteAt(const char* ip, const char* country, const char* state,
                             const char* city, const char* postal, const char* isp) {
  // Only the fields the filter table uses are set; the rest keep their defaults.
  FavoriteListModel f;
  f.ip = ip;
  f.country = country;
  f.state = state;
  f.city = city;
  f.postal = postal;
  f.isp = QString(isp);
  return f;
}

TEST(FavoriteListFilter, CriteriaAsATable) {
  const QList<FavoriteListModel> favorites{
      favoriteAt("10.0.0.1", "US", "TX", "dallas", "75001", "Comcast"),
      favoriteAt("10.0.0.9", "US", "NY", "new york", "10001", "Verizon Tel"),
      favoriteAt("10.0.1.5", "DE", "BE", "berlin", "10115", "Deutsche Telekom"),
      favoriteAt("11.0.0.1", "", "", "", "", "")};
  const struct {
    const char* name;
    FilterModel filter;
    QStringList kept;
  } cases[] = {
      {"nothing asked", {}, {"10.0.0.1", "10.0.0.9", "10.0.1.5", "11.0.0.1"}},
      {"a country some favourite has", {.country = "US"}, {"10.0.0.1", "10.0.0.9"}},
      {"a country none has exactly lets all through",
       {.country = "us"},
       {"10.0.0.1", "10.0.0.9", "10.0.1.5", "11.0.0.1"}},
      {"state after country", {.country = "US", .state = "NY"}, {"10.0.0.9"}},
      {"an empty text keeps the favourites without the value", {.city = ""}, {"11.0.0.1"}},
      {"an empty zip is no criterion",
       {.zip = ""},
       {"10.0.0.1", "10.0.0.9", "10.0.1.5", "11.0.0.1"}},
      {"zip", {.zip = "10115"}, {"10.0.1.5"}},
      {"ISP text in any case", {.ispName = "tel"}, {"10.0.0.9", "10.0.1.5"}},
      {"ISP text none has empties the list", {.ispName = "Orange"}, {}},
      {"range with its ends swapped, both ends in",
       {.startIp = "10.0.0.9", .endIp = "10.0.0.1"},
       {"10.0.0.1", "10.0.0.9"}},
      {"range open upwards", {.startIp = " 10.0.1.0 "}, {"10.0.1.5", "11.0.0.1"}},
      {"one end no address is open", {.startIp = "10.0.0", .endIp = "10.0.0.5"}, {"10.0.0.1"}},
      {"neither end an address matches nothing", {.startIp = "10.0.0", .endIp = "300.1.1.1"}, {}},
  };
  for (const auto& row : cases) {
    QStringList kept;
    for (const auto& f : FavoriteListFilterUtils::filterFavoriteList(favorites, row.filter)) {
      kept.append(f.ip);
    }
    // The lists are compared in order, so the filter must also keep the favourites in their
    // original sequence.
    EXPECT_EQ(kept, row.kept) << row.name;
  }
}

}  // namespace
}  // namespace kiv::ui
