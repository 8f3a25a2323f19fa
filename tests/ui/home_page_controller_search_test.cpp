// The filter bar's state in the home controller against the stand-in: each
// tab restoring its own filter, the line list's search, clearing and
// refresh, the billing switch's clearing, the bar's switches, and the
// auto-refresh timer of the start-up.
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/navigation_part.h"
#include "pages/home/controller/root_menus_part.h"
#include "support/home_controller_fixture.h"
#include "support/location_fixture.h"
#include "support/part_probe.h"
#include "support/qstring_printer.h"
#include "support/today_list_probe.h"

namespace kiv::ui {
namespace {

// Lists the bar's seven texts in one fixed order: country, state, city, ISP, zip, start IP, end
// IP. filterOf and typeIntoBar use the same order, so one list can fill a filter, fill the bar and
// be compared with the result.
QStringList barTexts(HomePageController* c) {
  const HomeSearchViewModel& s = *c->homeSearchViewModel;
  return {s.lineListPicker.countryController.text(), s.lineListPicker.stateController.text(),
          s.lineListPicker.cityController.text(),    s.lineListPicker.ispController.text(),
          s.lineListPicker.zipController.text(),     s.lineListPicker.startIpController.text(),
          s.lineListPicker.endIpController.text()};
}

// Keeps the order and the duplicates of the model list, so a comparison also fails when a
// drop-down is sorted differently or drops a repeated code.
QStringList codes(const ObservableList<CountryModel>& list) {
  QStringList out;
  for (const auto& m : list.value()) out.append(m.code);
  return out;
}

QStringList codes(const ObservableList<CityModel>& list) {
  QStringList out;
  for (const auto& m : list.value()) out.append(m.code);
  return out;
}

// QStringList::value yields an empty string past the end, so a short list is enough: {"JP"} sets
// the country and leaves the other six criteria present but empty. The ISP's code and the port are
// not touched.
FilterModel filterOf(QStringList texts) {
  FilterModel f;
  f.country = texts.value(0);
  f.state = texts.value(1);
  f.city = texts.value(2);
  f.ispName = texts.value(3);
  f.zip = texts.value(4);
  f.startIp = texts.value(5);
  f.endIp = texts.value(6);
  return f;
}

class FilterBarState : public HomePageControllerTest {
 protected:
  // The location tables have to be in the store before the controller starts. The zero wait then
  // runs the event loop once, so work the start has queued is done before a test looks at the bar.
  HomePageController* startWithTables() {
    test::storeFixtureTables(storage());
    auto* c = start();
    QTest::qWait(0);
    return c;
  }

  // Signed in as far as the lists are concerned, without the automatic
  // sign-in's own requests running alongside.
  HomePageController* signedIn() {
    storeSignIn();
    // The record stays stored but the flag is off, so the start signs nobody in. The probe sets
    // the signed-in state afterwards.
    storage().saveIsLogin(false);
    auto* c = startWithTables();
    PartProbe::markSignedIn(*c->account, true);
    // Drops what the start itself has sent and shown, so the tests can count requests and compare
    // whole toast lists from zero.
    provider_.standin().requestLog().clear();
    effects_.toasts.clear();
    effects_.loadingTexts.clear();
    return c;
  }

  // Sets the texts directly and runs no search, so the lists' filters keep their values. All seven
  // fields are written: {"US"} also empties the six others.
  void typeIntoBar(HomePageController* c, const QStringList& texts) {
    HomeSearchViewModel& s = *c->homeSearchViewModel;
    TextEditingController* fields[] = {
        &s.lineListPicker.countryController, &s.lineListPicker.stateController,
        &s.lineListPicker.cityController,    &s.lineListPicker.ispController,
        &s.lineListPicker.zipController,     &s.lineListPicker.startIpController,
        &s.lineListPicker.endIpController};
    for (int i = 0; i < 7; ++i) fields[i]->setText(texts.value(i));
  }

  // Runs an action that fetches the line list; the request once its answer
  // has been published (every answer draws new pings, so the list changes).
  std::optional<standin::LogEntry> fetchedBy(HomePageController* c,
                                             const std::function<void()>& action) {
    // Taken before the action, so an answer that is published quickly still counts as a change.
    const quint64 before = c->lines->lineList().revision();
    action();
    const auto entry = provider_.requestFor("/v2/get_line_list");
    // An EXPECT, because GoogleTest's ASSERT macros can't be used in a function that returns a
    // value.
    EXPECT_TRUE(waitUntil([&] { return c->lines->lineList().revision() != before; }));
    return entry;
  }
};

TEST_F(FilterBarState, EachTabRestoresItsOwnFilterAndTheDropDownsFollow) {
  auto* c = startWithTables();
  const QStringList lineTexts{"US", "TX", "dallas", "Comcast", "75001", "10.0.0.1", ""};
  const QStringList todayTexts{"JP", "", "", "KDDI", "", "", "10.9.9.9"};
  c->lines->setFilter(filterOf(lineTexts));
  today_probe::setFilter(*c, filterOf(todayTexts));
  // Texts that belong to no filter: whatever the bar shows after a tab change has to come from
  // that tab's filter.
  typeIntoBar(c, {"typed", "but", "never", "searched"});

  // A saved empty state (not an absent one) still widens the cities.
  const QStringList allCities{"dallas",  "austin",  "losangeles",  "springfield", "springfield",
                              "chicago", "toronto", "springfield", "vancouver",   "tokyo"};
  // Tab 1 narrows by country and state, so US with TX leaves dallas and austin. Tab 2 has JP with
  // an empty state and lists all ten cities, springfield three times. Tab 3 has nothing saved and
  // offers every country. The last row returns to tab 1 to show that the visits in between left
  // its filter alone.
  const struct {
    int tab;
    QStringList texts;
    QStringList countries;
    QStringList cities;
  } cases[] = {
      {1, lineTexts, {"US"}, {"dallas", "austin"}},
      {2, todayTexts, {"JP"}, allCities},
      {3, QStringList(7, QString()), {"US", "CA", "JP"}, allCities},
      {1, lineTexts, {"US"}, {"dallas", "austin"}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.tab);
    c->navigation->ispProxyTopNavigationClick(t.tab, false);
    QTest::qWait(0);
    EXPECT_EQ(barTexts(c), t.texts);
    EXPECT_EQ(codes(c->homeSearchViewModel->lineListPicker.countryModels), t.countries);
    EXPECT_EQ(codes(c->homeSearchViewModel->lineListPicker.cityModels), t.cities);
  }
}

// The typed JP differs from the tab's saved CA, which tells the two apart: opening the settings
// pane keeps JP, and coming back replaces it with CA while tab 2 stays selected.
TEST_F(FilterBarState, BackOnTheRotatingPaneTheBarShowsTheTabsFilterAgain) {
  auto* c = startWithTables();
  c->navigation->ispProxyTopNavigationClick(2, false);
  today_probe::setFilter(*c, filterOf({"CA"}));
  typeIntoBar(c, {"JP"});
  c->navigation->clickLeftButton(LeftNavigationViewModel::Setting, false);
  EXPECT_EQ(barTexts(c).front(), "JP") << "other panes leave the bar alone";
  c->navigation->clickLeftButton(LeftNavigationViewModel::IspProxy, false);
  EXPECT_EQ(barTexts(c).front(), "CA");
  EXPECT_EQ(c->chrome.ispProxyTabIndex().value(), 2);
}

TEST_F(FilterBarState, BillingSwitchEmptiesTheBarAndListsTheLimitedCountries) {
  // The limit is a comma-separated list of codes. Its order counts: the country drop-down ends as
  // JP, US, while the unlimited one runs US, CA, JP.
  storage().writeSetting(setting::kLimitCountry, QStringLiteral("JP,US"));
  auto* c = startWithTables();
  c->homeSearchViewModel->lineListPicker.select(LocationLevel::City, "tokyo");
  typeIntoBar(c, {"JP", "13", "tokyo", "KDDI", "100-0001", "1.1.1.1", "1.1.1.9"});
  // The favourites' filter gets a location and a port, because the switch treats them differently:
  // the country is emptied and the port 40000 survives.
  FilterModel favourite = filterOf({"JP"});
  favourite.port = "40000";
  c->favorites->setFilter(favourite);

  c->clearAllFiltersOnBillingSwitch();
  EXPECT_EQ(barTexts(c), QStringList(7, QString()));
  EXPECT_EQ(c->favorites->favoriteListFilter().value().country, "");
  EXPECT_EQ(c->favorites->favoriteListFilter().value().port, "40000");
  EXPECT_EQ(c->homeSearchViewModel->lineListPicker.cityModels.size(), 10);
  // The texts and cities are checked right after the call, but the limited countries may arrive
  // later and are waited for.
  EXPECT_TRUE(waitUntil([&] {
    return codes(c->homeSearchViewModel->lineListPicker.countryModels) == QStringList{"JP", "US"};
  }));
}

TEST_F(FilterBarState, LineListSearchSendsTheBarsTextsAndSaysWhatCame) {
  auto* c = signedIn();
  IspProxyFilterViewModel& bar = *c->ispProxyFilterViewModel;
  c->homeSearchViewModel->lineListPicker.select(LocationLevel::Country, "US");
  // The index counts within the drop-down as it stands after US was selected. The pick puts the
  // ISP's code into the line list's filter, and the search below sends that code in place of the
  // name.
  bar.pickLocation(LocationLevel::Isp, 1);  // AT&T
  ASSERT_EQ(c->lines->proxyListFilter().value().isp, "7018");
  // Setting the texts does not go through ispTextEdited, which would forget the code 7018 picked
  // above.
  typeIntoBar(c, {"US", "TX", "dallas", "AT&T", "75001", "10.0.0.1", "10.0.0.9"});

  const auto entry = fetchedBy(c, [&] { bar.search(); });
  ASSERT_TRUE(entry.has_value());
  const auto& form = (*entry)["form"];
  // The fallback "?" tells a field that was not sent from one that was sent empty.
  EXPECT_EQ(form.value("country", "?"), "US");
  EXPECT_EQ(form.value("state", "?"), "TX");
  EXPECT_EQ(form.value("city", "?"), "dallas");
  EXPECT_EQ(form.value("isp", "?"), "7018") << "the provider filters by the ISP's code";
  EXPECT_EQ(form.value("postal", "?"), "75001");
  EXPECT_EQ(form.value("startip", "?"), "10.0.0.1");
  EXPECT_EQ(form.value("endip", "?"), "10.0.0.9");
  EXPECT_EQ(c->lines->proxyListFilter().value().ispName, "AT&T");
  EXPECT_EQ(effects_.toasts, QStringList{trKey("ProxyList search success")});
}

TEST_F(FilterBarState, UnknownZipNeverReachesTheProvider) {
  auto* c = signedIn();
  // The search above sends this zip with US, TX and dallas. Here it stands beside JP, and the
  // search ends with a toast before any request.
  typeIntoBar(c, {"JP", "", "", "", "75001"});
  c->ispProxyFilterViewModel->search();
  EXPECT_EQ(effects_.toasts, QStringList{trKey("No matching IP found")});
  EXPECT_EQ(c->lines->proxyListFilter().value().zip, "75001") << "the filter takes the texts first";
  c->ispProxyFilterViewModel->reloadLineList(true);
  EXPECT_EQ(effects_.toasts.size(), 1) << "no toast when suppressed";
  // A request that must not happen can't be waited for, so the test gives a stray one time to
  // arrive before it counts.
  QTest::qWait(200);
  EXPECT_EQ(countOf("/v2/get_line_list"), 0);
}

TEST_F(FilterBarState, IspCodeFollowsOnlyTheLineListsPicksAndGoesWithAnyEdit) {
  auto* c = startWithTables();
  IspProxyFilterViewModel& bar = *c->ispProxyFilterViewModel;
  bar.pickLocation(LocationLevel::Isp, 0);
  EXPECT_EQ(c->lines->proxyListFilter().value().isp, "7922");
  EXPECT_EQ(c->homeSearchViewModel->lineListPicker.ispController.text(), "Comcast");

  c->navigation->ispProxyTopNavigationClick(2, false);
  // Editing the text drops the code even though tab 2 is shown and the code belongs to the line
  // list. Index 0 means KDDI after this edit, where it meant Comcast before, and picking it sets
  // the text but no code.
  bar.ispTextEdited("KD");
  EXPECT_EQ(c->lines->proxyListFilter().value().isp, "") << "an edit on any tab forgets the code";
  bar.pickLocation(LocationLevel::Isp, 0);
  EXPECT_EQ(c->homeSearchViewModel->lineListPicker.ispController.text(), "KDDI");
  EXPECT_EQ(c->lines->proxyListFilter().value().isp, "") << "the today list filters by the text";
}

TEST_F(FilterBarState, ClearFiltersReloadsTheLineListWithoutAToast) {
  auto* c = signedIn();
  // The filter holds a code besides its texts, so the request shows whether clearing reaches both.
  // Both fields are still sent, as empty strings.
  FilterModel searched = filterOf({"US", "TX"});
  searched.isp = "7922";
  c->lines->setFilter(searched);
  typeIntoBar(c, {"US", "TX"});

  const auto entry = fetchedBy(c, [&] { c->ispProxyFilterViewModel->clearFilters(); });
  EXPECT_EQ(barTexts(c), QStringList(7, QString()));
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ((*entry)["form"].value("country", "?"), "");
  EXPECT_EQ((*entry)["form"].value("isp", "?"), "") << "the search forgot the code";
  EXPECT_TRUE(effects_.toasts.isEmpty()) << effects_.toasts.join(',').toStdString();
}

TEST_F(FilterBarState, RefreshUsesWhatWasLastSearched) {
  auto* c = signedIn();
  c->lines->setFilter(filterOf({"JP"}));
  // The bar says US and the last search said JP. A refresh has to send JP, since the typed text
  // was never searched.
  typeIntoBar(c, {"US"});
  const auto entry = fetchedBy(c, [&] { c->ispProxyFilterViewModel->refresh(); });
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ((*entry)["form"].value("country", "?"), "JP");
  EXPECT_EQ(effects_.toasts, QStringList{trKey("refresh successful")});

  // The second half has the provider refuse with code -1. The failure is then reported through the
  // errors, not as a toast.
  provider_.standin().controls().setLineListSettings(
      {.fault = standin::LineListFault::CodeMinusOne});
  effects_.toasts.clear();
  c->ispProxyFilterViewModel->refresh();
  EXPECT_TRUE(waitUntil([&] { return effects_.errors.contains(trKey("refresh failed")); }));
}

TEST_F(FilterBarState, OtherTabsButtonsDoNothing) {
  auto* c = signedIn();
  typeIntoBar(c, {"US"});
  c->navigation->ispProxyTopNavigationClick(5, false);
  // Typed again because a tab change refills the bar from the filter of the tab it opens.
  typeIntoBar(c, {"US"});
  c->ispProxyFilterViewModel->search();
  c->ispProxyFilterViewModel->clearFilters();
  c->ispProxyFilterViewModel->refresh();
  EXPECT_EQ(barTexts(c).front(), "US");
  QTest::qWait(200);
  EXPECT_EQ(countOf("/v2/get_line_list"), 0);
}

TEST_F(FilterBarState, FieldTapsArrowsAndTheGear) {
  auto* c = startWithTables();
  HomeSearchViewModel& s = *c->homeSearchViewModel;
  // Two arrows in a row leave both drop-downs open, which gives the field tap further down
  // something to close.
  c->menus->toggleLocationDropDown(LocationLevel::Isp);
  c->menus->toggleLocationDropDown(LocationLevel::Country);
  EXPECT_TRUE(s.showIspSearch.value()) << "an arrow touches its own drop-down only";
  EXPECT_TRUE(s.showCountrySearch.value());
  c->menus->toggleLocationDropDown(LocationLevel::Country);
  EXPECT_FALSE(s.showCountrySearch.value());

  c->chrome.open(RootPageChrome::Menu::AutoRefresh);
  c->menus->tapLocationField(LocationLevel::City);
  EXPECT_TRUE(s.showCitySearch.value());
  EXPECT_FALSE(s.showIspSearch.value()) << "a field's tap closes the others";
  EXPECT_FALSE(c->chrome.isOpen(RootPageChrome::Menu::AutoRefresh).value());
  c->chrome.open(RootPageChrome::Menu::PersonalCenter);
  // The city drop-down is still open from the first tap, so this one returns without closing the
  // personal menu. A tap that opened it would have closed the menu, as it did with the
  // auto-refresh one.
  c->menus->tapLocationField(LocationLevel::City);
  EXPECT_TRUE(c->chrome.isOpen(RootPageChrome::Menu::PersonalCenter).value())
      << "a tap into an open drop-down changes nothing";

  c->menus->toggleAutoRefreshBox();
  c->menus->showAutoRef();
  EXPECT_TRUE(c->chrome.showAutoRefreshBox().value());
  // The second toggle hides the box again and must take the menu with it.
  c->menus->toggleAutoRefreshBox();
  EXPECT_FALSE(c->chrome.isOpen(RootPageChrome::Menu::AutoRefresh).value())
      << "hiding the box closes its menu";
  c->menus->toggleFilterExpanded();
  EXPECT_TRUE(c->chrome.isFilterExpanded().value());
}

// An empty `stored` means nothing was ever saved, which is not the same as a saved model without
// minutes. Both show the default of 5 and start no timer.
struct AutoRefreshCase {
  const char* name;
  std::optional<AutoRefreshModel> stored;
  QString minutesText;
  bool refreshes;
};

class AutoRefresh : public FilterBarState, public ::testing::WithParamInterface<AutoRefreshCase> {};

TEST_P(AutoRefresh, StartsAtStartUpWhenTheStoredSwitchIsOn) {
  // Shortens a minute to 100 ms, so a stored period of 1 refreshes about ten times a second. It
  // has to be set before the start, which sets up the timer.
  delays().autoRefreshMinuteMs = 100;
  if (GetParam().stored) storage().saveAutoRefreshModel(*GetParam().stored);
  auto* c = signedIn();
  EXPECT_EQ(c->ispProxyBottomViewModel->refreshTextController.text(), GetParam().minutesText);
  if (GetParam().refreshes) {
    // Two requests are needed to show that the refresh repeats and is not a single one made at the
    // start.
    ASSERT_TRUE(waitUntil([&] { return countOf("/v2/get_line_list") >= 2; }));
    EXPECT_TRUE(waitUntil([&] { return effects_.toasts.contains(trKey("refresh successful")); }));
  }
  // Other tabs than the line list's are left alone: once every refresh
  // started (each under the loading overlay) has answered, none follows.
  // (The auto-proxy tab: the favourites tab fetches its own list.)
  c->navigation->ispProxyTopNavigationClick(4, false);
  // Each refresh adds one loading text and, once answered, one success toast, so equal counts mean
  // none is under way. Clearing the log earlier could let a late request be counted against the
  // new tab.
  ASSERT_TRUE(waitUntil([&] {
    return effects_.loadingTexts.size() == effects_.toasts.count(trKey("refresh successful"));
  }));
  provider_.standin().requestLog().clear();
  QTest::qWait(500);
  EXPECT_EQ(countOf("/v2/get_line_list"), 0);
  // Back on the line list's tab, to show that it was the switch and not the other tab that kept
  // the refresh away.
  if (!GetParam().refreshes) {
    c->navigation->ispProxyTopNavigationClick(1, false);
    QTest::qWait(500);
    EXPECT_EQ(countOf("/v2/get_line_list"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AutoRefresh,
    ::testing::Values(AutoRefreshCase{"on", AutoRefreshModel{true, 1}, "1", true},
                      AutoRefreshCase{"off", AutoRefreshModel{false, 7}, "7", false},
                      AutoRefreshCase{"on_without_minutes", AutoRefreshModel{true, {}}, "5", false},
                      AutoRefreshCase{"nothing_stored", std::nullopt, "5", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kiv::ui
