// The port menu of a list row in the home controller, against the stand-in:
// which presses open it, the ports it offers with their used and free marks
// and the range row, and the balance gate in front of binding a line.
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/batch_binding_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/port_menu_part.h"
#include "pages/home/controller/stored_port_table.h"
#include "support/debug_capture.h"
#include "support/home_controller_fixture.h"
#include "support/part_probe.h"
#include "support/qstring_printer.h"

namespace kiv::ui {
namespace {

// Presses rows of the port menu through showIpMenu and judges the outcome by the recorded effects:
// menus shown, dialogs and toasts. startWithTwoPorts fills the store, starts the controller, binds
// one port and loads the bindings, so a test begins with one used and one free port. The recorded
// effects pile up, so a test that presses more than once clears them in between. A menu choice is
// set with chooseFromMenu before the press that shows the menu.
LineModel aLine() {
  LineModel line;
  line.ip = "203.0.113.7";
  line.sn = "sn-1";
  line.server = "server-1";
  line.country = "US";
  return line;
}

// The menu's entries as "text" and, for a submenu, "text[entry|entry]".
QStringList shown(const QList<MenuEntry>& entries) {
  QStringList texts;
  for (const MenuEntry& entry : entries) {
    QStringList inner;
    for (const MenuEntry& sub : entry.submenu) inner << sub.text;
    // An entry with an empty submenu reads the same as one with none. The check without ports
    // relies on this: it expects the bare "Forward Port To Proxy".
    texts << (inner.isEmpty() ? entry.text : entry.text + "[" + inner.join('|') + "]");
  }
  return texts;
}

class PortMenuTest : public HomePageControllerTest {
 protected:
  // Ports 50000 (bound) and 50001 (free) in the stored range 50000..50001.
  HomePageController* startWithTwoPorts() {
    // Begin port and count go into the store before start(), so the controller finds the range
    // 50000..50001 when it comes up.
    storage().saveBeginPort("50000");
    storage().savePortNum("2");
    auto* c = start();
    // This binds through a second table on the same storage, behind the controller's back; without
    // the load() below the controller would not be told of the bound port.
    StoredPortTable(storage(), services_.clock)
        .updatePortForwardList(kPortFromLine, "50000", QString("198.51.100.4"), std::nullopt,
                               std::nullopt);
    c->portBindings->load();
    return c;
  }
};

TEST_F(PortMenuTest, OnlyTheRightButtonAloneOpensItAndItClosesTheDropDowns) {
  auto* c = startWithTwoPorts();
  const struct {
    const char* name;
    Qt::MouseButtons buttons;
    bool opens;
  } presses[] = {{"left", Qt::LeftButton, false},
                 {"middle", Qt::MiddleButton, false},
                 {"left and right", Qt::LeftButton | Qt::RightButton, false},
                 {"right", Qt::RightButton, true}};
  for (const auto& press : presses) {
    SCOPED_TRACE(press.name);
    effects_.menus.clear();
    // Opened again before each press, so that the check below can tell a press that closes the
    // search (right alone) from one that leaves it open.
    c->homeSearchViewModel->showCountrySearch = true;
    c->portMenu->showIpMenu({40, 50}, press.buttons, PortMenuPart::kRowMenu, {.line = aLine()});
    // An assertion that ends the test, because front() below must not run on an empty list.
    ASSERT_EQ(effects_.menus.size(), press.opens ? 1 : 0);
    EXPECT_EQ(c->homeSearchViewModel->showCountrySearch.value(), !press.opens);
    if (press.opens) {
      EXPECT_EQ(effects_.menus.front().at, QPoint(40, 50));
    }
  }
}

TEST_F(PortMenuTest, PortsAreMarkedUsedOrFreeAndOnlyALineOffersTheRange) {
  auto* c = startWithTwoPorts();
  FavoriteListModel online;
  online.status = "Online";
  FavoriteListModel offline;
  // The lower-case status is what makes this favourite offline: only "Online" in this exact
  // spelling brings the port entry.
  offline.status = "online";
  StaticIPModel staticIp;
  staticIp.ip = "192.0.2.50";
  const QString ports = "Forward Port To Proxy[50000(used)|50001(free)]";
  const struct {
    const char* name;
    int kind;
    PortMenuPart::PortMenuRow row;
    QStringList entries;
  } rows[] = {
      {"line", PortMenuPart::kRowMenu, {.line = aLine()}, {ports, "Forwarding:50000 - 50001"}},
      {"today entry", PortMenuPart::kRowMenu, {.today = TodayListModel()}, {ports}},
      {"online favourite", PortMenuPart::kRowMenu, {.favorite = online}, {ports}},
      {"offline favourite", PortMenuPart::kRowMenu, {.favorite = offline}, {}},
      {"static IP", PortMenuPart::kStaticIpMenu, {.staticIp = staticIp}, {ports}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    effects_.menus.clear();
    c->portMenu->showIpMenu({}, Qt::RightButton, row.kind, row.row);
    // The offline favourite opens a menu too; it just holds no entries.
    ASSERT_EQ(effects_.menus.size(), 1);
    EXPECT_EQ(shown(effects_.menus.front().entries), row.entries);
  }
  // After the loop the effects hold the menu of the last row, the static IP. A row without entries
  // placed last would leave front() nothing to read.
  EXPECT_EQ(effects_.menus.front().entries.front().submenuMaxHeight, 330);

  // With the stored list emptied and loaded again, the port entry stays but has no submenu, and
  // the "Forwarding" row disappears.
  storage().storePortForwardList({});
  c->portBindings->load(true);
  effects_.menus.clear();
  c->portMenu->showIpMenu({}, Qt::RightButton, PortMenuPart::kRowMenu, {.line = aLine()});
  EXPECT_EQ(shown(effects_.menus.front().entries), QStringList{"Forward Port To Proxy"})
      << "no range row without ports";
}

TEST_F(PortMenuTest, TheRangeRowAsksToBindTheWholeRange) {
  auto* c = startWithTwoPorts();
  test::DebugCapture capture;
  effects_.chooseFromMenu("forwarding");
  c->portMenu->showIpMenu({}, Qt::RightButton, PortMenuPart::kRowMenu, {.line = aLine()});
  EXPECT_TRUE(c->chrome.isOpen(RootPageChrome::Overlay::GroupTip).value());
  // Both ports count, the used 50000 as well as the free 50001.
  EXPECT_EQ(c->batchBinding->batchBindCountText().value(), "2");
  EXPECT_EQ(capture.startingWith("[CustomRenderView] SonTap:").size(), 1);
}

// With nothing left in the active billing mode, choosing a port for a line
// stops before the engine; the balances are asked for first.
TEST_F(PortMenuTest, NoBalanceLeftStopsALineBeforeItIsBound) {
  storeSignIn();
  auto* c = startWithTwoPorts();
  // Waits for a positive balance to be known before the provider's balances drop to 0. The stop
  // below can then only come from balances read afresh, not from the figure the controller already
  // holds.
  ASSERT_TRUE(waitUntil([&] { return c->account->currentBalance().value() > 0; }));
  provider_.standin().controls().setIpBalance(0);
  provider_.standin().controls().setFlowBalance(0);
  const struct {
    const char* name;
    bool ipBilling;
    bool opensDialog;
    const char* toast;
  } modes[] = {
      {"IP billing", true, true, nullptr},
      {"traffic billing", false, false, "Your Flow number has been used up, please renew."}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.name);
    PartProbe::markIpBilling(*c->account, mode.ipBilling);
    effects_.dialogs.clear();
    effects_.toasts.clear();
    // Cleared for each mode, so that the counts below leave out requests logged for the mode
    // before.
    provider_.standin().requestLog().clear();
    test::DebugCapture capture;
    effects_.chooseFromMenu("port:50001");
    c->portMenu->showIpMenu({}, Qt::RightButton, PortMenuPart::kRowMenu, {.line = aLine()});
    ASSERT_TRUE(waitUntil([&] {
      // The null check keeps the IP billing case, which has no toast, from searching for one;
      // there only a dialog ends the wait.
      return !effects_.dialogs.isEmpty() || (mode.toast && effects_.toasts.contains(mode.toast));
    }));
    EXPECT_EQ(effects_.dialogs.contains(DialogKind::InsufficientIpBalance), mode.opensDialog);
    // (The start-up's own balance requests may still arrive meanwhile.)
    EXPECT_GE(countOf("/api/get_ip_balance"), 1);
    EXPECT_GE(countOf("/api/get_flow_balance"), 1);
    // A binding that goes out cannot be waited for when none is expected, so the test gives it 100
    // ms to show up in the log.
    QTest::qWait(100);
    EXPECT_TRUE(capture.startingWith("[setPortSession]").isEmpty()) << "no binding goes out";
    effects_.closeTopDialog();
  }
}

}  // namespace
}  // namespace kiv::ui
