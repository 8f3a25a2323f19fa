// The window's dialogs and context menus: a stack of modal dialogs over the
// root page with the toasts above them, one dialog per kind, taps outside
// that close only the dialogs that allow it, answers; and a menu's choice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>

#include "app/window_effects.h"
#include "widget/dialog_host.h"
#include "widget/overlay_widget.h"

namespace kiv::ui {
namespace {

// Builds a real window with host, overlay and effects for each test. The order of the members
// matters: root_ comes first because the others are given its address, and it is destroyed last
// because members go in reverse order.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Leaves a wide margin around the cards. A card of 300 by 420 centred in 800 by 600 starts at
    // (250, 90), so a point near the window's corner is outside it.
    root_.resize(800, 600);
    // Two kinds: one a tap outside closes, one it does not.
    host_.registerDialog(DialogKind::SignIn, [this] {
      // Counts how often the builder runs, which shows whether a repeated request built a second
      // dialog.
      ++built_;
      // The values are the card, its size, and whether a tap outside closes it. The second kind
      // below differs in the last one.
      return DialogHost::Dialog{new QWidget, {300, 420}, true};
    });
    host_.registerDialog(DialogKind::ReturnIpResult, [] {
      return DialogHost::Dialog{new QWidget, {290, 132}, false};
    });
    root_.show();
  }

  // Needs an open dialog, since it dereferences topCard(). The card's parent is the barrier behind
  // it, and the click goes straight to that widget, in its own coordinates.
  void tapOutside() {
    QWidget* barrier = qobject_cast<QWidget*>(host_.topCard()->parent());
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(3, 3));
  }

  QWidget root_;
  // Owned by root_ through Qt's parent link, so it is not deleted here.
  OverlayWidget* overlay_ = new OverlayWidget(&root_);
  DialogHost host_{&root_};
  WindowEffects effects_{overlay_, &host_};
  int built_ = 0;
  QList<DialogAnswer> answers_;
  // Passed to every openDialog call, so answers_ lists the answers of all dialogs in the order
  // they were given.
  DialogDone record_ = [this](DialogAnswer answer) { answers_.append(answer); };
};

// The loading toast is shown before the dialogs open, so the overlay has to be kept above widgets
// that are added to the window after it.
TEST_F(Dialogs, StackOnePerKindUnderTheToasts) {
  effects_.showLoading();
  effects_.openDialog(DialogKind::SignIn, record_);
  QWidget* signIn = host_.topCard();
  ASSERT_NE(signIn, nullptr);
  EXPECT_EQ(signIn->size(), QSize(300, 420));
  // The card's geometry is relative to its barrier, the other rectangle to the window. Both
  // centres come to (399, 299) only if the barrier starts at the window's top left corner.
  EXPECT_EQ(signIn->geometry().center(), root_.rect().center()) << "centred";
  effects_.openDialog(DialogKind::ReturnIpResult, record_);
  EXPECT_EQ(host_.depth(), 2);
  EXPECT_TRUE(effects_.isDialogOpen());
  // Qt paints siblings in the order of the child list, so the last child is the one on top.
  EXPECT_EQ(root_.children().last(), overlay_) << "toasts stay above every dialog";

  // Opening an open kind brings it forward instead of building a copy.
  effects_.openDialog(DialogKind::SignIn, record_);
  EXPECT_EQ(host_.depth(), 2);
  EXPECT_EQ(built_, 1);
  EXPECT_EQ(host_.topCard(), signIn);

  effects_.closeTopDialog();
  effects_.closeTopDialog();
  EXPECT_FALSE(effects_.isDialogOpen());
  // Three requests give two answers, because the repeated one opened no dialog of its own. The
  // extra parentheses keep the macro from splitting its arguments at the comma inside the braces.
  EXPECT_EQ(answers_, (QList<DialogAnswer>{DialogAnswer::Closed, DialogAnswer::Closed}));
}

TEST_F(Dialogs, ATapOutsideClosesOnlyWhereTheDialogAllowsIt) {
  effects_.openDialog(DialogKind::ReturnIpResult, record_);
  tapOutside();
  EXPECT_EQ(host_.depth(), 1) << "a result dialog waits for its own button";

  effects_.openDialog(DialogKind::SignIn, record_);
  QWidget* card = host_.topCard();
  // A plain QWidget ignores mouse presses, and Qt then hands them to the parent, here the barrier.
  // The barrier must therefore tell a tap on the card from a tap on itself.
  QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(host_.depth(), 2) << "a tap on the card itself closes nothing";
  tapOutside();
  // Only the upper dialog went away. The result dialog underneath is still open and has given no
  // answer, which is why the list below holds one entry.
  EXPECT_EQ(host_.depth(), 1);
  EXPECT_EQ(answers_, QList<DialogAnswer>{DialogAnswer::Closed});
}

TEST_F(Dialogs, ACardClosesItselfWithItsAnswer) {
  effects_.openDialog(DialogKind::SignIn, record_);
  // Starts from the card alone, without the host, so a card can close its own dialog knowing
  // nothing but itself.
  DialogHost::closeDialogOf(host_.topCard(), DialogAnswer::Confirmed);
  EXPECT_FALSE(host_.isOpen());
  EXPECT_EQ(answers_, QList<DialogAnswer>{DialogAnswer::Confirmed});
  // A card that is no longer open closes nothing.
  DialogHost::closeDialogOf(nullptr);
  EXPECT_EQ(answers_.size(), 1);
}

TEST_F(Dialogs, AnUnknownKindAnswersClosedAtOnce) {
  // SetUp registers no builder for this kind. The answer is checked without running the event
  // loop, so it has to arrive before openDialog returns.
  effects_.openDialog(DialogKind::CdKey, record_);
  EXPECT_FALSE(host_.isOpen());
  EXPECT_EQ(answers_, QList<DialogAnswer>{DialogAnswer::Closed});
}

// Finds the context menu that is on screen, or null. A popup menu is a window of its own and is
// not found among root_'s children. The visibility check skips a menu that is hidden but not yet
// deleted.
QMenu* openMenu() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* menu = qobject_cast<QMenu*>(widget);
        menu && menu->objectName() == "ContextMenu" && menu->isVisible()) {
      return menu;
    }
  }
  return nullptr;
}

TEST_F(Dialogs, AMenuReportsItsChoiceOrNoneOnce) {
  const QList<MenuEntry> entries = {
      {.id = "forward",
       .text = "Forward Port To Proxy",
       .submenu = {{.id = "50000", .text = "50000(free)"}, {.id = "50001", .text = "50001(used)"}},
       .submenuMaxHeight = 330}};
  // An empty optional means that the menu closed without a choice, which differs from a choice
  // with some id.
  QList<std::optional<QString>> choices;
  effects_.openMenu(root_.mapToGlobal(QPoint(40, 40)), entries,
                    [&](const std::optional<QString>& id) { choices.append(id); });
  ASSERT_TRUE(QTest::qWaitFor([] { return openMenu() != nullptr; }, 5000));
  QMenu* submenu = openMenu()->actions().first()->menu();
  ASSERT_NE(submenu, nullptr);
  EXPECT_EQ(submenu->maximumHeight(), 330);
  // Triggering the action directly does not close the menu the way a click would, so the next line
  // hides it. That hide must not add an empty choice after the real one.
  submenu->actions().at(1)->trigger();
  openMenu()->hide();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !choices.isEmpty(); }, 5000));
  // Gives a second, late report time to arrive before the count of one is checked.
  QTest::qWait(20);
  EXPECT_EQ(choices, QList<std::optional<QString>>{QString("50001")});

  choices.clear();
  effects_.openMenu(root_.mapToGlobal(QPoint(40, 40)), entries,
                    [&](const std::optional<QString>& id) { choices.append(id); });
  ASSERT_TRUE(QTest::qWaitFor([] { return openMenu() != nullptr; }, 5000));
  openMenu()->hide();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !choices.isEmpty(); }, 5000));
  QTest::qWait(20);
  EXPECT_EQ(choices, QList<std::optional<QString>>{std::nullopt});
}

// A port list taller than its 330 px keeps its height and its order, and
// every port can be reached and chosen: by the wheel and a click, and by the
// arrow keys and Return.
TEST_F(Dialogs, ALongPortSubmenuScrollsToItsLastPort) {
  MenuEntry forward{.id = "forward", .text = "Forward Port To Proxy", .submenuMaxHeight = 330};
  // Forty entries, 50000 to 50039. To fit in 330 px a row could be no higher than 8.25 px, too
  // little for a line of text.
  for (int port = 50000; port < 50040; ++port) {
    forward.submenu.append({.id = QString::number(port), .text = QString::number(port) + "(free)"});
  }
  // The list draws the ports; the menu keeps them as its actions.
  const auto rowsOf = [](QMenu* submenu) { return submenu->findChild<QListWidget*>(); };
  // True only when the whole rectangle of the last row lies inside the visible part of the list; a
  // row that is cut off does not count.
  const auto lastShown = [&](QMenu* submenu) {
    QListWidget* rows = rowsOf(submenu);
    return rows->viewport()->rect().contains(rows->visualItemRect(rows->item(rows->count() - 1)));
  };
  QList<std::optional<QString>> choices;
  // Waits for the answer and for the menu to disappear, since a choice has to do both.
  const auto chosen = [&] {
    return QTest::qWaitFor([&] { return !choices.isEmpty() && openMenu() == nullptr; }, 15000);
  };
  // Returns null on a timeout instead of asserting, because a fatal Google Test assertion works
  // only in functions that return nothing. The callers assert on the result.
  const auto openSubmenu = [&]() -> QMenu* {
    choices.clear();
    effects_.openMenu(root_.mapToGlobal(QPoint(40, 40)), {forward},
                      [&](const std::optional<QString>& id) { choices.append(id); });
    if (!QTest::qWaitFor([] { return openMenu() != nullptr; }, 15000)) return nullptr;
    QMenu* submenu = openMenu()->actions().first()->menu();
    openMenu()->setActiveAction(openMenu()->actions().first());
    // Opens the submenu at the right edge of its menu directly, so the test does not depend on
    // hover delays.
    submenu->popup(openMenu()->mapToGlobal(QPoint(openMenu()->width(), 0)));
    if (!QTest::qWaitFor([&] { return submenu->isVisible(); }, 15000)) return nullptr;
    return submenu;
  };

  QMenu* submenu = openSubmenu();
  ASSERT_NE(submenu, nullptr);
  EXPECT_LE(submenu->height(), 330);
  EXPECT_EQ(submenu->actions().first()->text(), "50000(free)");
  EXPECT_EQ(submenu->actions().last()->text(), "50039(free)");
  // Makes sure there is something to scroll. If the last row were visible from the start, the
  // wheel check below would pass without proving anything.
  ASSERT_FALSE(lastShown(submenu)) << "the list is longer than the menu";
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        QWidget* rows = rowsOf(submenu)->viewport();
        const QPoint inside = rows->rect().center();
        // An angle of -120 is one notch of a common wheel, turned so that the list moves down. The
        // condition is polled, so each round sends one more notch until the last row shows.
        QWheelEvent wheel(inside, rows->mapToGlobal(inside), {}, {0, -120}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(rows, &wheel);
        return lastShown(submenu);
      },
      15000))
      << "the wheel reaches the last port";
  QListWidget* rows = rowsOf(submenu);
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                    rows->visualItemRect(rows->item(rows->count() - 1)).center());
  ASSERT_TRUE(chosen()) << "a click chooses and closes the menus";
  EXPECT_EQ(choices, QList<std::optional<QString>>{QString("50039")});

  // Opened afresh, so the keyboard part must again start with the last port out of view.
  submenu = openSubmenu();
  ASSERT_NE(submenu, nullptr);
  ASSERT_FALSE(lastShown(submenu));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        QTest::keyClick(rowsOf(submenu), Qt::Key_Down);
        // Being current is not enough: the list must also have scrolled along, so that the user
        // sees row 39 while it is selected.
        return rowsOf(submenu)->currentRow() == int(submenu->actions().size()) - 1 &&
               lastShown(submenu);
      },
      15000))
      << "the arrow keys reach the last port";
  QTest::keyClick(rowsOf(submenu), Qt::Key_Return);
  ASSERT_TRUE(chosen()) << "Return chooses and closes the menus";
  EXPECT_EQ(choices, QList<std::optional<QString>>{QString("50039")});
}

}  // namespace
}  // namespace kiv::ui
