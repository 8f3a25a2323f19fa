// The root page's layers in a real window against the stand-in provider:
// each flag shows its overlay and nothing else, every menu opens against
// the control that opens it, overlapping overlays resolve by their layer,
// and a tap that no control takes closes exactly the menus and location
// drop-downs, on a list as anywhere else.
#include <gtest/gtest.h>

#include <QPushButton>

#include <functional>

#include "lang/translation_mgr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/navigation_part.h"
#include "pages/home/controller/root_menus_part.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxyList_widget.h"
#include "pages/home/viewmodel/left_navigation_view_model.h"
#include "support/chrome_probe.h"
#include "support/part_probe.h"
#include "support/root_page_fixture.h"
#include "widget/theme_palette.h"

namespace kiv::ui {
namespace {

using C = HomePageController;
using Menu = RootPageChrome::Menu;
using Overlay = RootPageChrome::Overlay;

struct Placement {
  const char* name;
  Layer layer;
  LayerFlag flag;
  // At 1200 x 720 in English; a height of 0 is the view's own. None for a
  // menu: it lies against what opened it (EveryMenuOpensAgainstItsOpener).
  std::optional<QRect> place{};
};

const Placement kPlacements[] = {
    {"personal centre", Layer::PersonalCenter, Menu::PersonalCenter},
    {"line-count menu", Layer::ExtractNumMenu, Menu::ExtractNum},
    {"local-address menu", Layer::LocalAddressMenu, Menu::LocalAddress},
    {"auto-refresh menu", Layer::AutoRefreshMenu, Menu::AutoRefresh},
    {"default-billing menu", Layer::DefaultBillingMenu, Menu::DefaultBilling},
    {"language menu", Layer::LanguageMenu, Menu::Language},
    {"activity pop-up", Layer::ActivePopup, Overlay::ActivePopup, QRect{0, 0, 1200, 720}},
    {"billing panel", Layer::BillingPanel, Menu::BillingPanel},
    {"partners panel", Layer::PartnerView, Overlay::Partners, QRect{600, 0, 600, 720}},
    {"notice card", Layer::NoticeCard, Overlay::NoticeCard, QRect{920, 20, 260, 0}},
};

// A flag of the window and how a case sets it, leaving the others.
struct Switch {
  const QProperty<bool>* value;
  std::function<void(bool)> set;
};

class HomePageTest : public RootPageTest {
 protected:
  void SetUp() override {
    start(true);
    for (const LayerRow& row : homePageLayers()) setShown(row.flag, false);
    // The start's toasts would stand over the views these tests point at.
    root_->overlay()->dismiss();
  }

  // Whether the widget under a point of the window belongs to the view.
  bool hits(QPoint point, const QWidget* view) const {
    const QWidget* hit = root_->childAt(point);
    return hit != nullptr && (hit == view || view->isAncestorOf(hit));
  }

  ::testing::AssertionResult placedAt(const QWidget* view, QRect expected) const {
    const QRect actual = placeOf(view);
    if (expected.height() == 0) expected.setHeight(actual.height());
    if (actual == expected && actual.height() > 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << actual.x() << "," << actual.y() << " "
                                         << actual.width() << "x" << actual.height();
  }

  void setShown(LayerFlag flag, bool shown) {
    std::visit([&](auto which) { RootPageChromeProbe::setOpen(c_->chrome, which, shown); }, flag);
  }
  Switch chromeSwitch(LayerFlag flag) {
    return {&isShown(c_->chrome, flag), [this, flag](bool shown) { setShown(flag, shown); }};
  }
  static Switch searchSwitch(QProperty<bool>& flag) {
    return {&flag, [&flag](bool shown) { flag = shown; }};
  }

  // The flags closeAllPopupView lowers, and those it must leave alone.
  QList<Switch> menuFlags() {
    HomeSearchViewModel* search = c_->homeSearchViewModel;
    return {chromeSwitch(Menu::PersonalCenter),    chromeSwitch(Menu::BillingPanel),
            chromeSwitch(Menu::Language),          chromeSwitch(Menu::ExtractNum),
            chromeSwitch(Menu::LocalAddress),      chromeSwitch(Menu::AutoRefresh),
            chromeSwitch(Menu::DefaultBilling),    searchSwitch(search->showCountrySearch),
            searchSwitch(search->showStateSearch), searchSwitch(search->showCitySearch),
            searchSwitch(search->showIspSearch),   searchSwitch(search->showPostalSearch)};
  }
  QList<Switch> otherFlags() {
    return {chromeSwitch(Overlay::PortForwardList), chromeSwitch(Overlay::InvalidList),
            chromeSwitch(Overlay::Messages),        chromeSwitch(Overlay::Note),
            chromeSwitch(Overlay::GroupTip),        chromeSwitch(Overlay::PortCheckTip),
            chromeSwitch(Overlay::Update),          chromeSwitch(Overlay::ActivePopup),
            chromeSwitch(Overlay::Partners),        chromeSwitch(Overlay::NoticeCard)};
  }

  // Plain views in the slots that have none yet, as later overlays will be.
  void fillEmptySlots() {
    for (const LayerRow& row : homePageLayers()) {
      if (view(row.layer) != nullptr) continue;
      auto* standIn = new QWidget();
      standIn->setObjectName(QStringLiteral("StandIn%1").arg(int(row.layer)));
      page_->fillSlot(row.layer, standIn);
    }
  }
};

TEST_F(HomePageTest, EachFlagShowsItsOverlayAtItsPlaceAndNothingElse) {
  for (const Placement& p : kPlacements) {
    SCOPED_TRACE(p.name);
    QWidget* shown = view(p.layer);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isVisible());
    setShown(p.flag, true);
    EXPECT_TRUE(shown->isVisible());
    if (p.place) {
      EXPECT_TRUE(placedAt(shown, *p.place));
    }
    EXPECT_TRUE(hits(placeOf(shown).center(), shown));
    for (const LayerRow& row : homePageLayers()) {
      if (row.layer != p.layer && view(row.layer) != nullptr) {
        EXPECT_FALSE(view(row.layer)->isVisible()) << int(row.layer);
      }
    }
    // Hidden, it takes no room and no tap: the main view is under the point.
    const QPoint centre = placeOf(shown).center();
    setShown(p.flag, false);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_TRUE(hits(centre, page_->mainView()));
  }
}

// Whether a menu lies against its opener: over none of it, and no farther
// from it than a gap and a panel's margin.
::testing::AssertionResult liesAgainst(QRect menu, QRect opener) {
  constexpr int kNear = 12;
  if (!menu.intersects(opener) && menu.adjusted(-kNear, -kNear, kNear, kNear).intersects(opener)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "menu " << menu.x() << "," << menu.y() << " " << menu.width() << "x" << menu.height()
         << ", opener " << opener.x() << "," << opener.y() << " " << opener.width() << "x"
         << opener.height();
}

// Each menu opened as a customer opens it, in every language (the openers'
// texts move them) and in a larger window: it lies against its opener,
// inside the window.
TEST_F(HomePageTest, EveryMenuOpensAgainstItsOpener) {
  // As a customer clicks: on what stands where the pane's new texts or a
  // pane just shown put it.
  const auto click = [this](const char* name) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    clickOn(onScreen(name));
  };
  const struct {
    const char* name;
    Layer layer;
    const char* opener;
    std::function<void()> open;
  } menus[] = {
      {"personal centre", Layer::PersonalCenter, "UserBox", [&] { click("UserBox"); }},
      {"language menu", Layer::LanguageMenu, "LanguageRow",
       [&] {
         click("UserBox");
         pointAt(onScreen("LanguageRow"));
       }},
      {"billing panel", Layer::BillingPanel, "BalanceBox", [&] { click("BalanceBox"); }},
      {"line-count menu", Layer::ExtractNumMenu, "ExtractNumBox", [&] { click("ExtractNumBox"); }},
      {"local-address menu", Layer::LocalAddressMenu, "LocalAddressBox",
       [&] { click("LocalAddressBox"); }},
      {"auto-refresh menu", Layer::AutoRefreshMenu, "AutoRefreshButton",
       [&] {
         click("AutoRefreshGear");
         click("AutoRefreshButton");
       }},
      {"default-billing menu", Layer::DefaultBillingMenu, "DefaultBillingSelector",
       [&] {
         c_->navigation->selectPane(LeftNavigationViewModel::Setting);
         click("DefaultBillingSelector");
       }},
  };
  const TextLocale locales[] = {{"en", ""}, {"zh", "tw"}, {"vi", ""}, {"id", ""}};
  for (const QSize window : {QSize(1200, 720), QSize(1400, 900)}) {
    root_->resize(window);
    for (const TextLocale& locale : locales) {
      TranslationMgr::updateLocale(locale);
      for (const auto& menu : menus) {
        SCOPED_TRACE(testing::Message() << menu.name << " " << locale.languageCode.toStdString()
                                        << " " << window.width());
        c_->navigation->selectPane(LeftNavigationViewModel::IspProxy);
        c_->menus->closeAllPopupView();
        if (c_->chrome.showAutoRefreshBox().value()) c_->menus->toggleAutoRefreshBox();
        menu.open();
        ASSERT_TRUE(waitUntil([&] { return view(menu.layer)->isVisible(); }));
        const QRect placed = placeOf(view(menu.layer));
        EXPECT_TRUE(liesAgainst(placed, placeOf(onScreen(menu.opener))));
        EXPECT_TRUE(QRect(QPoint(0, 0), window).contains(placed));
      }
    }
  }
  TranslationMgr::updateLocale(englishLocale());
}

// One row per address: a device whose address is the loopback one (or
// none) has one row.
TEST_F(HomePageTest, TheLocalAddressMenuListsEachAddressOnce) {
  const struct {
    const char* lan;
    QStringList rows;
  } cases[] = {{"192.168.1.20", {"192.168.1.20", "127.0.0.1"}},
               {"127.0.0.1", {"127.0.0.1"}},
               {"", {"127.0.0.1"}}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.lan);
    c_->menus->closeAllPopupView();
    c_->deviceLanAddress = QString::fromLatin1(k.lan);
    clickOn(onScreen("LocalAddressBox"));
    QWidget* menu = view(Layer::LocalAddressMenu);
    ASSERT_TRUE(menu->isVisible());
    QStringList rows;
    for (const QPushButton* row : menu->findChildren<QPushButton*>()) {
      if (row->isVisible()) rows.append(row->text());
    }
    EXPECT_EQ(rows, k.rows);
    EXPECT_TRUE(liesAgainst(placeOf(menu), placeOf(onScreen("LocalAddressBox"))));
  }
}

// A dialog dims the overlays under it like the rest of the window: the
// billing panel under the auto-proxy pause confirmation takes the same
// shade as the top bar beside it, both cards.
TEST_F(HomePageTest, ADialogDimsTheBillingPanelAsTheRest) {
  clickOn(onScreen("BalanceBox"));
  QWidget* panel = view(Layer::BillingPanel);
  ASSERT_TRUE(panel->isVisible());
  const QPoint inPanel = placeOf(panel).topLeft() + QPoint(4, panel->height() / 2);
  const QPoint inTopBar(860, 35);
  const auto colourAt = [this](QPoint point) { return root_->grab().toImage().pixel(point); };
  ASSERT_EQ(colourAt(inPanel), colourAt(inTopBar)) << "both are cards";
  PartProbe::markAutoProxyRunning(*c_->autoProxy, true);
  c_->account->switchBillingMode(false);
  ASSERT_TRUE(waitUntil([&] { return root_->dialogs()->isOpen(); }));
  EXPECT_TRUE(panel->isVisible());
  EXPECT_NE(colourAt(inTopBar), themeColor(ThemeColor::Card, false).rgb()) << "dimmed";
  EXPECT_EQ(colourAt(inPanel), colourAt(inTopBar));
  root_->dialogs()->closeTop();
  PartProbe::markAutoProxyRunning(*c_->autoProxy, false);
}

// The overlays that are no menus keep their distances from the window's edges.
TEST_F(HomePageTest, OverlaysKeepToTheWindowEdges) {
  for (const Placement& p : kPlacements) setShown(p.flag, true);
  const auto at = [&](Layer layer) { return placeOf(view(layer)); };
  root_->resize(1400, 900);
  EXPECT_EQ(at(Layer::NoticeCard).topLeft(), QPoint(1120, 20));
  EXPECT_EQ(at(Layer::PartnerView), QRect(800, 0, 600, 900));
  EXPECT_EQ(at(Layer::ActivePopup), QRect(0, 0, 1400, 900));
}

TEST_F(HomePageTest, ViewsStackInLayerOrderAlsoWhenTheyComeLater) {
  fillEmptySlots();
  const QObjectList& children = page_->children();
  qsizetype below = children.indexOf(page_->mainView());
  ASSERT_GE(below, 0);
  for (const LayerRow& row : homePageLayers()) {
    const qsizetype index = children.indexOf(view(row.layer));
    EXPECT_GT(index, below) << "layer " << int(row.layer) << " lies too low";
    below = index;
  }
}

TEST_F(HomePageTest, OverlapsResolveByLayerUnderThePointer) {
  fillEmptySlots();
  const struct {
    Layer lower, upper;
  } pairs[] = {
      {Layer::PersonalCenter, Layer::NoticeCard},   {Layer::BillingPanel, Layer::PartnerView},
      {Layer::PortForwardList, Layer::PartnerView}, {Layer::InvalidList, Layer::PartnerView},
      {Layer::MessageView, Layer::PartnerView},     {Layer::NoteView, Layer::PartnerView},
      {Layer::GroupTip, Layer::PartnerView},        {Layer::PortCheckTip, Layer::PartnerView},
      {Layer::UpdateView, Layer::PartnerView},      {Layer::ActivePopup, Layer::PartnerView},
      {Layer::PartnerView, Layer::NoticeCard},      {Layer::UpdateView, Layer::ActivePopup},
      {Layer::ActivePopup, Layer::BillingPanel},    {Layer::LanguageMenu, Layer::UpdateView},
  };
  for (const auto& pair : pairs) {
    SCOPED_TRACE(testing::Message() << int(pair.lower) << " under " << int(pair.upper));
    setShown(layerRow(pair.lower).flag, true);
    setShown(layerRow(pair.upper).flag, true);
    const QRect both = placeOf(view(pair.lower)).intersected(placeOf(view(pair.upper)));
    ASSERT_FALSE(both.isEmpty());
    EXPECT_TRUE(hits(both.center(), view(pair.upper)));
    setShown(layerRow(pair.lower).flag, false);
    setShown(layerRow(pair.upper).flag, false);
  }
}

struct TapCase {
  const char* name;
  // The overlay that is up besides every menu; none for the main view.
  std::optional<Layer> overlay;
  // Where the tap lands.
  std::function<QPoint(const RootPageTest&)> point;
  // The tab of the rotating-IP pane shown first; 0 leaves the tab as it is.
  int tab = 0;
};

// The middle of a list's cell, in the window, or of its rows' area when it
// has no such cell; none when something else lies over the point.
QPoint cellOf(const RootPageTest& t, const char* list, int row, int column) {
  auto* table = qobject_cast<RowTable*>(t.onScreen(list));
  if (table == nullptr) return {};
  const QModelIndex cell = table->model() ? table->model()->index(row, column) : QModelIndex();
  const QPoint inViewport =
      cell.isValid() ? table->visualRect(cell).center() : table->viewport()->rect().center();
  const QPoint point = t.placeOf(table->viewport()).topLeft() + inViewport;
  return t.root_->childAt(point) == table->viewport() ? point : QPoint();
}

TEST_F(HomePageTest, BackgroundTapClosesExactlyTheMenusAndDropDowns) {
  fillEmptySlots();
  const auto centreOf = [](const char* name) {
    return [name](const RootPageTest& t) { return t.placeOf(t.find(name)).center(); };
  };
  const TapCase cases[] = {
      {"free space of the top bar", std::nullopt, [](auto&) { return QPoint(860, 35); }},
      {"the activity pop-up's dim layer", Layer::ActivePopup, [](auto&) { return QPoint(60, 60); }},
      {"a dialog's backdrop", Layer::UpdateView, [](auto&) { return QPoint(60, 60); }},
      {"a menu's edge beside its rows", std::nullopt,
       [](const RootPageTest& t) {
         return t.placeOf(t.find("ExtractNumMenu")).topLeft() + QPoint(2, 2);
       }},
      {"the personal centre's header", std::nullopt, centreOf("PersonalCenterHeader")},
      {"the notice card's text", Layer::NoticeCard, centreOf("NoticeSubtitle")},
      {"the partners panel's title", Layer::PartnerView, centreOf("PartnerTitle")},
      // A list takes only the presses of its buttons, links and stars.
      {"a row of the line list", std::nullopt,
       [](const RootPageTest& t) { return cellOf(t, "LineListView", 5, int(LineColumn::City)); },
       1},
      {"the empty favourites list", std::nullopt,
       [](const RootPageTest& t) { return cellOf(t, "FavoriteListView", -1, 0); }, 3},
      {"a tab of the tab bar", std::nullopt,
       [](const RootPageTest& t) { return t.placeOf(t.onScreen("TabLabel")).center(); }, 1},
  };
  for (const TapCase& tap : cases) {
    SCOPED_TRACE(tap.name);
    if (tap.tab != 0) c_->navigation->ispProxyTopNavigationClick(tap.tab, false);
    for (const Switch& flag : otherFlags()) flag.set(false);
    for (const Switch& flag : menuFlags()) flag.set(true);
    if (tap.overlay) setShown(layerRow(*tap.overlay).flag, true);
    QList<bool> others;
    for (const Switch& flag : otherFlags()) others.append(flag.value->value());

    const QPoint point = tap.point(*this);
    ASSERT_FALSE(point.isNull());
    clickAt(point);

    for (const Switch& flag : menuFlags()) EXPECT_FALSE(flag.value->value());
    for (qsizetype i = 0; i < others.size(); ++i) {
      EXPECT_EQ(otherFlags().at(i).value->value(), others.at(i)) << "flag " << i << " changed";
    }
  }
}

TEST_F(HomePageTest, AMenuRowTakesItsOwnTap) {
  for (const Switch& flag : menuFlags()) flag.set(true);
  clickOn(find("ExtractNum_500"));
  EXPECT_EQ(c_->lines->extractNumText().value(), "500");
  EXPECT_FALSE(c_->chrome.isOpen(Menu::ExtractNum).value());
  EXPECT_TRUE(c_->chrome.isOpen(Menu::LocalAddress).value()) << "the tap went on to the background";
  EXPECT_TRUE(c_->homeSearchViewModel->showCountrySearch.value());
}

}  // namespace
}  // namespace kiv::ui
