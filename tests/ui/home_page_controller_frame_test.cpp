// The main window's state in the home controller against the stand-in: the
// menus' switches and the background tap, pane and tab switching, the menus'
// choices, the billing switch with its pause confirmation, the start-up
// flows behind the frame, and sign-out with an unreachable engine.
#include <algorithm>

#include "kiv/build_settings.h"
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/navigation_part.h"
#include "pages/home/controller/personal_center_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/provider_pages_part.h"
#include "pages/home/controller/root_menus_part.h"
#include "pages/home/controller/settings_part.h"
#include "pages/home/controller/stored_port_table.h"
#include "support/chrome_probe.h"
#include "support/home_controller_fixture.h"
#include "support/part_probe.h"
#include "support/qstring_printer.h"
#include "support/today_list_probe.h"
#include "utils/balance_text.h"
#include "utils/event_bus.h"

namespace kiv::ui {
namespace {

// Every flag of the menus and location drop-downs, by name, and how a case
// raises it alone.
struct Flag {
  const char* name;
  // The pointer refers to a property inside the controller, and raise keeps a reference to it or
  // to the controller, so a Flag may be used only while that controller lives.
  const QProperty<bool>* property;
  std::function<void()> raise;
};

Flag searchFlag(const char* name, QProperty<bool>& flag) {
  return {name, &flag, [&flag] { flag = true; }};
}

template <class Which>
Flag chromeFlag(HomePageController* c, const char* name, Which which) {
  // The chrome hands its flags out for reading, so the probe is what raises one. It is set
  // directly, without an opener that would lower the others, which lets a test have every flag up
  // at once.
  return {name, &c->chrome.isOpen(which),
          [c, which] { RootPageChromeProbe::setOpen(c->chrome, which, true); }};
}

QList<Flag> menuFlags(HomePageController* c) {
  using Menu = RootPageChrome::Menu;
  // The names here are compared with the "opened" column of the openers' table, so a name has to
  // be changed in both places. Language and default billing have no opener in that table, but
  // every opener must still lower them.
  HomeSearchViewModel* s = c->homeSearchViewModel;
  return {searchFlag("country", s->showCountrySearch),
          searchFlag("state", s->showStateSearch),
          searchFlag("city", s->showCitySearch),
          searchFlag("isp", s->showIspSearch),
          searchFlag("postal", s->showPostalSearch),
          chromeFlag(c, "personal", Menu::PersonalCenter),
          chromeFlag(c, "billing", Menu::BillingPanel),
          chromeFlag(c, "language", Menu::Language),
          chromeFlag(c, "count", Menu::ExtractNum),
          chromeFlag(c, "address", Menu::LocalAddress),
          chromeFlag(c, "refresh", Menu::AutoRefresh),
          chromeFlag(c, "defaultBilling", Menu::DefaultBilling)};
}

// The overlays a background tap never closes.
QList<Flag> keptFlags(HomePageController* c) {
  using Overlay = RootPageChrome::Overlay;
  // A new overlay belongs in this list if a tap on the background must leave it open; an overlay
  // missing here is not covered by the tap test.
  return {chromeFlag(c, "portForward", Overlay::PortForwardList),
          chromeFlag(c, "invalid", Overlay::InvalidList),
          chromeFlag(c, "message", Overlay::Messages),
          chromeFlag(c, "note", Overlay::Note),
          chromeFlag(c, "groupTip", Overlay::GroupTip),
          chromeFlag(c, "tip", Overlay::PortCheckTip),
          chromeFlag(c, "update", Overlay::Update),
          chromeFlag(c, "popup", Overlay::ActivePopup),
          chromeFlag(c, "partner", Overlay::Partners),
          chromeFlag(c, "notice", Overlay::NoticeCard)};
}

// Names come back in the order of the list passed in. Comparing names and not a count makes a
// failed expectation say which menus were left open.
QStringList raised(const QList<Flag>& flags) {
  QStringList names;
  for (const Flag& flag : flags) {
    if (flag.property->value()) names.append(flag.name);
  }
  return names;
}

TEST_F(HomePageControllerTest, BackgroundTapLowersExactlyTheMenusAndDropDowns) {
  auto* c = start();
  // Everything is raised first, the menus as well as the overlays, so the tap has to lower all of
  // one group while leaving all of the other. Each call of the list functions builds new entries,
  // but they point at the same properties.
  for (const Flag& flag : menuFlags(c)) flag.raise();
  for (const Flag& flag : keptFlags(c)) flag.raise();
  c->menus->closeAllPopupView();
  EXPECT_TRUE(raised(menuFlags(c)).isEmpty()) << raised(menuFlags(c)).join(',').toStdString();
  EXPECT_EQ(raised(keptFlags(c)).size(), keptFlags(c).size());
}

TEST_F(HomePageControllerTest, OpenersRaiseTheirOwnMenuOnlyAndNeverToggle) {
  auto* c = start();
  const struct {
    const char* opened;
    void (RootMenusPart::*opener)();
  } openers[] = {
      {"billing", &RootMenusPart::showChangIpView},
      {"personal", &RootMenusPart::showPersonalCenterView},
      {"count", &RootMenusPart::showChangNumSel},
      {"address", &RootMenusPart::showLocaLAN},
      {"refresh", &RootMenusPart::showAutoRef},
      {"country", &RootMenusPart::showCountrySearchView},
      {"state", &RootMenusPart::showStateSearchView},
      {"city", &RootMenusPart::showCitySearchView},
      {"isp", &RootMenusPart::showIspSearchView},
      {"postal", &RootMenusPart::showPostalSearchView},
  };
  for (const auto& o : openers) {
    // With all twelve flags up, an opener has to lower eleven and keep its own: for "count" the
    // result must be exactly that one name. The second call starts with its own menu already open,
    // where a toggle would close it and give an empty list.
    for (const Flag& flag : menuFlags(c)) flag.raise();
    (c->menus->*o.opener)();
    EXPECT_EQ(raised(menuFlags(c)), QStringList{o.opened}) << o.opened;
    (c->menus->*o.opener)();
    EXPECT_EQ(raised(menuFlags(c)), QStringList{o.opened}) << o.opened << " twice";
  }
}

TEST_F(HomePageControllerTest, PanesAndTabsFollowTheirButtonsAndCloseTheMenus) {
  auto* c = start();
  LeftNavigationViewModel* nav = c->leftNavigationViewModel;
  // An open menu gives the pane switch something to close, so the later check that it is shut
  // means something.
  c->chrome.open(RootPageChrome::Menu::PersonalCenter);
  c->navigation->selectPane(LeftNavigationViewModel::Setting);
  EXPECT_TRUE(nav->showSettingPane.value());
  EXPECT_FALSE(nav->showIspProxyPane.value());
  EXPECT_TRUE(c->chrome.showBillingBox().value());
  EXPECT_FALSE(c->chrome.isOpen(RootPageChrome::Menu::PersonalCenter).value());
  c->navigation->selectPane(LeftNavigationViewModel::StaticIPs);
  EXPECT_TRUE(nav->showStaticIPsPane.value());
  EXPECT_FALSE(c->chrome.showBillingBox().value()) << "no billing box over the static IPs";
  // The selection does not depend on the theme the click came from.
  c->chrome.setDark(true);
  c->navigation->selectPane(LeftNavigationViewModel::IspProxy);
  EXPECT_EQ(nav->selectedButton.value(), LeftNavigationViewModel::IspProxy);
  EXPECT_TRUE(c->chrome.showBillingBox().value());

  // Today and favourite are each true for one tab, 2 and 3, and tab 5 alone hides the bottom bar.
  // Tab 1 must stay last: the check after the loop expects an unknown tab to leave the selection
  // at 1.
  const struct {
    int tab;
    bool today, favourite, bottomBar;
  } tabs[] = {{2, true, false, true},
              {3, false, true, true},
              {5, false, false, false},
              {1, false, false, true}};
  for (const auto& t : tabs) {
    // The panel is opened again in each round, because the previous click has closed it and every
    // tab has to show that it closes menus.
    c->chrome.open(RootPageChrome::Menu::BillingPanel);
    c->navigation->ispProxyTopNavigationClick(t.tab, c->chrome.isDark().value());
    EXPECT_EQ(c->chrome.ispProxyTabIndex().value(), t.tab);
    EXPECT_EQ(c->ispProxyTopNavigationViewModel->selectedTab.value(), t.tab);
    EXPECT_EQ(c->chrome.isTodayTab().value(), t.today) << t.tab;
    EXPECT_EQ(c->chrome.isFavoriteTab().value(), t.favourite) << t.tab;
    EXPECT_EQ(c->chrome.showBottomBar().value(), t.bottomBar) << t.tab;
    EXPECT_FALSE(c->chrome.isOpen(RootPageChrome::Menu::BillingPanel).value());
  }
  // The tabs above go up to 5, so 9 matches none. Such a click must be ignored by the selection,
  // not stored or brought into range.
  c->navigation->ispProxyTopNavigationClick(9, false);
  EXPECT_EQ(c->ispProxyTopNavigationViewModel->selectedTab.value(), 1) << "no such tab";
}

TEST_F(HomePageControllerTest, MenuChoicesWriteTheirValues) {
  storeSignIn();
  auto* c = start();
  // Waiting for the lines as well as the sign-in lets the first line list finish before the log is
  // cleared. Otherwise that request could be taken for the one caused by choosing a new count.
  ASSERT_TRUE(waitUntil(
      [&] { return c->account->isLogin().value() && !c->lines->lineList().value().isEmpty(); }));
  provider_.standin().requestLog().clear();

  c->menus->showChangNumSel();
  // The choice arrives as text and ends up in three places: shown as "500", stored as the number
  // 500 and sent as "500" in a line list request that the choice itself triggers.
  c->lines->chooseExtractNum("500");
  EXPECT_FALSE(c->chrome.isOpen(RootPageChrome::Menu::ExtractNum).value());
  EXPECT_EQ(c->lines->extractNumText().value(), "500");
  EXPECT_EQ(storage().getEXNum(), 500);
  const auto lineList = provider_.requestFor("/v2/get_line_list");
  ASSERT_TRUE(lineList.has_value());
  EXPECT_EQ((*lineList)["form"]["num"], "500");

  c->menus->showLocaLAN();
  // The engine's host is noted before the choice so that it can be compared afterwards. The chosen
  // address changes what the controller shows, while calls to the engine must not follow it.
  const QString engineHost = services_.services().engine.host();
  c->chooseLocalAddress("192.0.2.8");
  EXPECT_FALSE(c->chrome.isOpen(RootPageChrome::Menu::LocalAddress).value());
  EXPECT_EQ(c->localAddress.value(), "192.0.2.8");
  EXPECT_EQ(services_.services().engine.host(), engineHost)
      << "engine calls stay where the engine listens";

  c->menus->showAutoRef();
  c->chooseAutoRefresh("40");
  EXPECT_EQ(c->autoRefreshText.value(), "40");
  EXPECT_EQ(storage().getAutoRefreshModel()->refreshTime, 40);
  EXPECT_FALSE(storage().getAutoRefreshModel()->isAutoRefresh) << "the switch stays";

  c->chrome.open(RootPageChrome::Menu::DefaultBilling);
  // The argument 1 sets both the code "1" and the mode 1 in the account part, while storage still
  // returns 0. Choosing changes the state in memory and closes its menu.
  c->settingsPane->chooseDefaultBilling(1);
  EXPECT_EQ(c->account->defaultBillingCode().value(), "1");
  EXPECT_EQ(c->account->defaultBillingMode().value(), 1);
  EXPECT_FALSE(c->chrome.isOpen(RootPageChrome::Menu::DefaultBilling).value());
  EXPECT_EQ(storage().LocaGetDefualDM(), 0) << "only the settings pane's Save stores it";

  c->chrome.open(RootPageChrome::Menu::Language);
  // Index 1 selects the locale zh with region tw. The language service gets both parts, while the
  // chrome and storage are checked for the language code alone.
  c->chooseLanguage(1);
  EXPECT_EQ(c->chrome.languageCode().value(), "zh");
  EXPECT_TRUE(c->chrome.isOpen(RootPageChrome::Menu::Language).value())
      << "the language menu stays open";
  ASSERT_EQ(services_.language.chosen.size(), 1);
  EXPECT_EQ(services_.language.chosen.front(), (TextLocale{"zh", "tw"}));
  EXPECT_EQ(storage().getLanguageModel()->languageCode, "zh");
}

TEST_F(HomePageControllerTest, BillingSwitchSignedIn) {
  storeSignIn();
  // Both balances are set before the start so that the sign-in loads them. They differ, which lets
  // the current balance tell the modes apart: 1000 for IP billing and 2500 for traffic.
  provider_.standin().controls().setIpBalance(1000);
  provider_.standin().controls().setFlowBalance(2500);
  auto* c = start();
  ASSERT_TRUE(waitUntil([&] { return c->account->currentBalance().value() == 1000; }));
  ASSERT_TRUE(waitUntil([&] { return c->account->flowBalance().value() == 2500; }));
  // One field that the switch must clear and one that it must keep. The same filter goes to the
  // line list and to the today list, since each holds its own copy and both have to lose the
  // country.
  FilterModel filter;
  filter.country = "US";
  filter.port = "50000";
  c->lines->setFilter(filter);
  today_probe::setFilter(*c, filter);
  provider_.standin().requestLog().clear();

  c->menus->showChangIpView();
  // The argument false means traffic billing. The type, both mode flags, the shared flag, balance
  // and unit are read right after the call, so they have to change together before it returns; the
  // requests and the links may follow later.
  c->account->switchBillingMode(false);
  EXPECT_EQ(c->account->billingType().value(), "2");
  EXPECT_FALSE(c->account->isIpBilling().value());
  EXPECT_TRUE(c->account->isFlowBilling().value());
  EXPECT_FALSE(services_.services().shared.ipBillingActive);
  EXPECT_EQ(c->account->currentBalance().value(), 2500);
  EXPECT_EQ(c->account->balanceUnit().value(), "G");
  EXPECT_FALSE(c->chrome.isOpen(RootPageChrome::Menu::BillingPanel).value());
  // The today list is told that the mode has changed since its last merge, so the switch reaches
  // it through this mark as well as through its filter.
  EXPECT_TRUE(today_probe::billingSwitchedSinceMerge(*c));
  EXPECT_EQ(c->lines->proxyListFilter().value().country, "");
  EXPECT_EQ(c->lines->proxyListFilter().value().port, "50000") << "ports, counts and formats stay";
  EXPECT_EQ(today_probe::filter(*c).value().country, "");
  const auto lineList = provider_.requestFor("/v2/get_line_list");
  ASSERT_TRUE(lineList.has_value());
  EXPECT_EQ((*lineList)["form"]["country"], "") << "the line list reloads with the empty filter";
  EXPECT_TRUE(waitUntil([&] {
    return c->homeSearchViewModel->apiLinkController.text().endsWith("&auth=1") &&
           c->homeSearchViewModel->autoApiUrl.value().endsWith("&auth=1");
  })) << "both links follow the billing mode";
  const auto favourites = provider_.requestFor("/api/fetch_collect_ips");
  ASSERT_TRUE(favourites.has_value());
  EXPECT_EQ((*favourites)["form"]["type"], "flow") << "the favourites of the new mode reload";

  // Switching back reads 1000 at once, without waiting for a request. The balances of both modes
  // are therefore kept side by side, and the switch selects between them.
  c->account->switchBillingMode(true);
  EXPECT_EQ(c->account->billingType().value(), "1");
  EXPECT_EQ(c->account->currentBalance().value(), 1000);
  EXPECT_EQ(c->account->balanceUnit().value(), "IPS");
  EXPECT_TRUE(services_.services().shared.ipBillingActive);
}

TEST_F(HomePageControllerTest, PauseConfirmationOfARunningAutoProxy) {
  auto* c = start();
  // A signed-out start opens the sign-in dialog. It has to be gone before the first switch,
  // because an open dialog suppresses the confirmation, as the second step shows.
  ASSERT_TRUE(waitUntil([&] { return effects_.dialogs.contains(DialogKind::SignIn); }));
  effects_.closeTopDialog();  // the sign-in dialog of the signed-out start
  int stops = 0;
  QObject context;
  services_.services().events.subscribe<AutoProxyStopEvent>(
      &context, [&](const AutoProxyStopEvent&) { ++stops; });
  // The probe marks the proxy as running without a real loop behind it, and the lock is given a
  // value by hand. Both are there so that confirming has something to reset.
  PartProbe::markAutoProxyRunning(*c->autoProxy, true);
  services_.services().shared.autoProxyAuthLock = "0";
  c->chrome.open(RootPageChrome::Menu::BillingPanel);

  // "Close": nothing changes, the panel stays open.
  effects_.answerDialog(DialogKind::AutoProxyPauseConfirm, DialogAnswer::Closed);
  c->account->switchBillingMode(false);
  EXPECT_TRUE(c->account->isIpBilling().value());
  EXPECT_TRUE(c->autoProxy->isAutoProxyRunning().value());
  EXPECT_TRUE(c->chrome.isOpen(RootPageChrome::Menu::BillingPanel).value());

  // Another dialog open: no confirmation and no switch.
  effects_.openDialog(DialogKind::SignIn);
  c->account->switchBillingMode(false);
  EXPECT_TRUE(c->account->isIpBilling().value());
  // The count is still the one from the first step, so the attempt made under the sign-in dialog
  // did not even ask.
  EXPECT_EQ(effects_.dialogs.count(DialogKind::AutoProxyPauseConfirm), 1);
  effects_.closeTopDialog();

  // "Confirm": the loop is told to stop and the switch runs.
  effects_.answerDialog(DialogKind::AutoProxyPauseConfirm, DialogAnswer::Confirmed);
  c->account->switchBillingMode(false);
  EXPECT_FALSE(c->account->isIpBilling().value());
  EXPECT_FALSE(c->autoProxy->isAutoProxyRunning().value());
  EXPECT_FALSE(services_.services().shared.autoProxyAuthLock.has_value());
  EXPECT_FALSE(c->chrome.isOpen(RootPageChrome::Menu::BillingPanel).value());
  // The stop event can arrive after the switch has returned, so it is awaited, while the running
  // mark and the lock are already reset by then.
  EXPECT_TRUE(waitUntil([&] { return stops == 1; }));
}

// Traffic balances are divided by 1000 and keep at least one decimal: 2500 gives "2.5", 2000 gives
// "2.0" and 1234 gives "1.234". IP balances are shown whole. Signed out, both become "****"
// whatever the number is.
TEST(BalanceText, HiddenWholeOrInGWithAFraction) {
  const struct {
    bool isLogin, isFlow;
    int balance;
    const char* shown;
  } cases[] = {{false, false, 1000, "****"}, {false, true, 2500, "****"},
               {true, false, 1000, "1000"},  {true, false, 0, "0"},
               {true, true, 2500, "2.5"},    {true, true, 2000, "2.0"},
               {true, true, 1234, "1.234"},  {true, true, 0, "0.0"}};
  for (const auto& c : cases) {
    EXPECT_EQ(topBarBalanceText(c.isLogin, c.isFlow, c.balance), c.shown)
        << c.isLogin << c.isFlow << c.balance;
  }
  EXPECT_EQ(flowBalanceText(1500), "1.5");
}

// Of the four combinations, only signed out without a failure hides the numbers. After a failed
// request the panel shows them even when signed out, so this rule must not be merged with the top
// bar's, which looks at the sign-in alone.
TEST(BalanceText, PanelHidesNumbersOnlySignedOutWithoutAFailedRequest) {
  const struct {
    bool isLogin, isFailed;
    const char *ip, *flow;
  } cases[] = {{false, false, "****", "****"},
               {false, true, "7", "1.5"},
               {true, false, "7", "1.5"},
               {true, true, "7", "1.5"}};
  for (const auto& c : cases) {
    EXPECT_EQ(panelIpBalanceText(c.isLogin, c.isFailed, 7), c.ip) << c.isLogin << c.isFailed;
    EXPECT_EQ(panelFlowBalanceText(c.isLogin, c.isFailed, 1500), c.flow) << c.isLogin << c.isFailed;
  }
  EXPECT_EQ(panelFlowBalanceText(true, false, 2000), "2.0");
}

TEST_F(HomePageControllerTest, StartUpFlowsFillTheFrame) {
  provider_.standin().account().content.setAdvert(nlohmann::ordered_json{
      {"id", 3}, {"img", "http://127.0.0.1:1/popup.svg"}, {"jump_url", "https://example.com/a"}});
  storeSignIn();
  auto* c = start();
  // The start-up requests finish in no fixed order, so each result gets its own wait. A check made
  // without one could pass or fail with timing.
  EXPECT_TRUE(waitUntil([&] { return c->providerData->partnerList().size() == 2; }));
  EXPECT_TRUE(
      waitUntil([&] { return c->chrome.isOpen(RootPageChrome::Overlay::ActivePopup).value(); }));
  EXPECT_EQ(c->providerData->popupModel().value().jump_url, "https://example.com/a");
  EXPECT_TRUE(waitUntil([&] { return c->providerData->localIp().value() != "----"; }));
  // The bulletins after the automatic sign-in raise the notice card.
  EXPECT_TRUE(
      waitUntil([&] { return c->chrome.isOpen(RootPageChrome::Overlay::NoticeCard).value(); }));
  EXPECT_EQ(c->providerData->noticeTitle().value(), "More US lines");
  EXPECT_EQ(c->providerData->noticeSubtitle().value(), "Twice as many lines in three US states");
  EXPECT_EQ(c->providerData->messageList().size(), 2);
  EXPECT_EQ(countOf("/api/check_update"), 1);

  // A refresh keeps the read marks of the bulletins it lists again.
  c->providerData->selectMessage(0);
  c->providerData->GetHomeMeeage();
  // The count rises when the request reaches the provider, which is before the reply has been
  // applied. The further 100 ms give the new list time to replace the old one, so that the marks
  // are read from the refreshed entries.
  ASSERT_TRUE(waitUntil([&] { return countOf("/api/bulletin") >= 2; }));
  QTest::qWait(100);
  EXPECT_TRUE(c->providerData->messageList().at(0).isRead);
  EXPECT_FALSE(c->providerData->messageList().at(1).isRead);

  // Lowers the notice card, raises the messages overlay and leaves the request to select the first
  // bulletin. The request is still standing here because no message view has taken it up.
  c->providerData->viewNoticeDetails();
  EXPECT_FALSE(c->chrome.isOpen(RootPageChrome::Overlay::NoticeCard).value());
  EXPECT_TRUE(c->chrome.isOpen(RootPageChrome::Overlay::Messages).value());
  EXPECT_TRUE(c->chrome.autoSelectMessage().value());

  c->pages->openPopupLink();
  EXPECT_FALSE(c->chrome.isOpen(RootPageChrome::Overlay::ActivePopup).value());
  EXPECT_EQ(effects_.browsed, QList<QUrl>{QUrl("https://example.com/a")});
}

TEST_F(HomePageControllerTest, PromotionPictureOfTheActiveModeWithTheBuildsDefaults) {
  // The controller is taken from the registry without start(), and the picture is asked for before
  // any waiting. That is the moment when the configuration cannot have arrived yet, and the answer
  // must be empty, not the build's default.
  auto* c = registry_.find<HomePageController>();
  EXPECT_EQ(c->providerData->promotionImageUrl(), "")
      << "no picture before the configuration arrives";
  // The real configuration has to be in before the rows set their own. A reply arriving later
  // would overwrite a row's configuration and mix up the results.
  ASSERT_TRUE(waitUntil([&] { return c->providerData->isConfigLoaded().value(); }));

  ConfigModel named;
  named.ip_price_image_url = "https://cdn.example/ip.png";
  named.flow_price_image_url = "https://cdn.example/flow.png";
  const QString ipDefault = QString::fromUtf8(build::kDefaultIpPriceImageUrl);
  const QString flowDefault = QString::fromUtf8(build::kDefaultFlowPriceImageUrl);
  const struct {
    const char* name;
    ConfigModel config;
    bool ipBilling;
    QString expected;
  } rows[] = {{"ip, named", named, true, "https://cdn.example/ip.png"},
              {"traffic, named", named, false, "https://cdn.example/flow.png"},
              {"ip, none named", ConfigModel{}, true, ipDefault},
              {"traffic, none named", ConfigModel{}, false, flowDefault}};
  // Configuration and billing mode are set directly, and the address is computed from both on each
  // call. A configuration without addresses falls back to the default of the active mode, not to
  // one common picture.
  for (const auto& row : rows) {
    PartProbe::takeConfig(*c->providerData, row.config);
    PartProbe::markIpBilling(*c->account, row.ipBilling);
    EXPECT_EQ(c->providerData->promotionImageUrl(), row.expected) << row.name;
  }
  // If the two defaults were equal, the last two rows could not show that the mode decides between
  // them.
  EXPECT_NE(ipDefault, flowDefault);
}

TEST_F(HomePageControllerTest, ProviderAddressesOpenOnlyAsWebPages) {
  auto* c = start();
  // None of these schemes is http or https, so each must be dropped without opening anything. The
  // comparison after the loop covers them all: the list may hold just the web page.
  for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x.example/"}) {
    c->pages->jumpBrowser(address);
  }
  c->pages->jumpBrowser("https://www.kivproxy.example/pay");
  EXPECT_EQ(effects_.browsed, QList<QUrl>{QUrl("https://www.kivproxy.example/pay")});
}

TEST_F(HomePageControllerTest, SignOutWithTheEngineUnreachableLeavesNoRowBound) {
  storeSignIn();
  auto* c = start();
  // The engine has to receive its start before the host is changed. Otherwise the start itself
  // would go to the dead address, and the test would no longer describe a running session.
  ASSERT_TRUE(waitUntil([&] { return callsOf("start").size() == 1; }));
  // Nothing listens where the engine would be.
  services_.services().engine.setHost(QString::fromStdString(test::uniqueLoopbackAddress()));
  // Binds port 50001 to an address directly in storage, behind the controller's back, so load()
  // has to follow to make the controller's list agree. Without a bound row logout would have
  // nothing to release.
  StoredPortTable(storage(), services_.clock)
      .updatePortForwardList(kPortFromLine, "50001", QString("203.0.113.9"), std::nullopt,
                             std::nullopt);
  c->portBindings->load();
  c->logout();
  // Sign-out releases the rows without needing an answer from the engine, but not necessarily
  // before logout() returns, hence the wait. Storage and the controller's list are then both
  // checked, because a row freed in one alone would come back or stay visible.
  ASSERT_TRUE(waitUntil([&] {
    const auto rows = storage().getPortForwardList();
    return std::none_of(rows.begin(), rows.end(), [](const auto& row) { return row.isUsed(); });
  }));
  for (const PortForwardModel& row : storage().getPortForwardList()) {
    EXPECT_FALSE(row.isUsed()) << row.port.toStdString();
  }
  for (const PortForwardModel& row : c->portBindings->portForwardList().value()) {
    EXPECT_FALSE(row.isUsed()) << row.port.toStdString();
  }
}

TEST_F(HomePageControllerTest, PersonalCenterRows) {
  storeSignIn();
  auto* c = start();
  ASSERT_TRUE(waitUntil([&] { return c->account->isLogin().value(); }));
  EXPECT_EQ(c->personalCenter->accountNameText(), c->account->loginModel().value().info->username);
  EXPECT_EQ(c->personalCenter->accountEmailText(), kUser);
  using Row = PersonalCenterPart::Row;
  // Hovering opens the language menu, and leaving the row does not close it, so the pointer can
  // travel to the menu. Entering a different row is what closes it.
  c->personalCenter->hoverPersonalCenterRow(Row::Language, true);
  EXPECT_TRUE(c->chrome.isOpen(RootPageChrome::Menu::Language).value());
  c->personalCenter->hoverPersonalCenterRow(Row::Language, false);
  EXPECT_TRUE(c->chrome.isOpen(RootPageChrome::Menu::Language).value())
      << "leaving the row keeps the menu";
  c->personalCenter->hoverPersonalCenterRow(Row::Partner, true);
  EXPECT_FALSE(c->chrome.isOpen(RootPageChrome::Menu::Language).value());

  c->personalCenter->copyAccountEmail();
  EXPECT_EQ(effects_.clipboard, QStringList{kUser});
  EXPECT_TRUE(effects_.toastsOf(ToastKind::Success).contains(trKey("Copy success!")));

  // Old text in the key field and an open menu give redeemCdkey two things to clean up: the dialog
  // must start empty and the personal menu must close.
  c->dialogFields.cdkController.setText("old");
  c->chrome.open(RootPageChrome::Menu::PersonalCenter);
  c->personalCenter->redeemCdkey();
  EXPECT_EQ(c->dialogFields.cdkController.text(), "");
  EXPECT_TRUE(effects_.dialogs.contains(DialogKind::CdKey));
  EXPECT_FALSE(c->chrome.isOpen(RootPageChrome::Menu::PersonalCenter).value());

  // Signed out the header shows no account, whatever record is left.
  PartProbe::markSignedIn(*c->account, false);
  EXPECT_EQ(c->personalCenter->accountNameText(), "--");
  EXPECT_EQ(c->personalCenter->accountEmailText(), "--");
  PartProbe::markSignedIn(*c->account, true);
  // Missing and empty are kept apart: an account with an empty name shows an empty text, while a
  // record without account details shows "--". The email is unaffected by the empty name.
  LoginModel nameless = c->account->loginModel().value();
  nameless.info->username.clear();
  PartProbe::showAccount(*c->account, nameless);
  EXPECT_EQ(c->personalCenter->accountNameText(), "") << "an account without a name shows none";
  EXPECT_EQ(c->personalCenter->accountEmailText(), kUser);
  PartProbe::showAccount(*c->account, LoginModel{});
  EXPECT_EQ(c->personalCenter->accountNameText(), "--");
}

}  // namespace
}  // namespace kiv::ui
