// The rotating-IP pane in the real root page of a signed-in user, against
// the stand-in provider: the tab bar and its buttons, the bottom bar, and
// the line list with its sort header, masked rows and port menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "app/my_app.h"
#include "lang/translation_mgr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/today_list_part.h"
#include "pages/home/new_version_view/ispProxy_widget/insufficient_ip_balance_dialog.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxyBottom_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxyListType_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxyList_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_pane.h"
#include "pages/home/new_version_view/ispProxy_widget/sort_list_header.h"
#include "pages/home/view/home_page.h"
#include "pages/home/view/home_page_panes.h"
#include "pages/login/view/login_page.h"
#include "support/debug_capture.h"
#include "support/part_probe.h"
#include "support/ports.h"
#include "support/qstring_printer.h"
#include "support/recording_browser.h"
#include "support/sign_in.h"
#include "support/standin_provider.h"
#include "utils/local_storage.h"
#include "widget/dialog_host.h"
#include "widget/overlay_widget.h"
#include "widget/theme_palette.h"

namespace kiv::ui {
namespace {

using test::waitUntil;

class IspProxyPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(store_.isValid());
    // The settings live in a temporary folder that belongs to this fixture object, so nothing a
    // test stores reaches the next one.
    root_ = std::make_unique<MyApp>(AppOptions{.settingsFile = store_.path() + "/settings.ini",
                                               .ports = {kEngineApiPort, test::freeUdpPort()}});
    storeSignIn();
    root_->resize(1200, 720);
    root_->build(englishLocale());
    controller_ = root_->homePage()->controller();
    // Where the main view puts the pane: right of the navigation, under the top bar.
    pane_ = makeIspProxyPane(*controller_, root_->homePage());
    // The numbers fill the window of 1200 x 720: 1200 - 200 = 1000 wide and 720 - 64 = 656 high.
    // The tests that aim at pixels and rows depend on this size.
    pane_->setGeometry(200, 64, 1000, 656);
    root_->show();
    ASSERT_TRUE(waitUntil([&] { return controller_->account->isLogin().value(); }));
  }

  // The root goes while the provider, the settings folder and the browser recorder still exist.
  // They are also declared before it, so they outlive it even without this reset.
  void TearDown() override { root_.reset(); }

  // A sign-in as the stand-in hands it out, stored before the page starts.
  void storeSignIn() { test::storeSignIn(root_->services().repository, root_->services().storage); }

  IspProxyListWidget* lines() const { return pane_->lineList(); }
  QTableView* table() const { return lines()->table(); }
  // The table may have no model yet, so the pointer is tested before the rows are counted. A false
  // result means the wait ran out; callers assert it, as they index row 0 afterwards.
  bool waitForRows() {
    return waitUntil([&] { return table()->model() && table()->model()->rowCount() > 0; });
  }

  test::StandinProvider provider_;
  QTemporaryDir store_;
  test::RecordingBrowser browser_;
  std::unique_ptr<MyApp> root_;
  HomePageController* controller_ = nullptr;
  IspProxyPane* pane_ = nullptr;
};

// Paints the widget into an image and reads its middle pixel, so a mark is judged by what is drawn
// and not by a property. The position is in widget units and matches the image at a device pixel
// ratio of 1.
QRgb centreOf(QWidget* widget) {
  return widget->grab().toImage().pixel(widget->width() / 2, widget->height() / 2);
}

TEST_F(IspProxyPaneTest, EachTabShowsItsViewBottomBarAndMarkInBothThemes) {
  IspProxyListTypeWidget* bar = pane_->tabBar();
  // Tabs are numbered from 1. The view column holds the object name of the page that the stack
  // must show after the click.
  const struct {
    int tab;
    const char* view;
    bool bottomBar;
  } tabs[] = {{1, "ProxyListTab", true},
              {2, "TodayListTab", true},
              {3, "FavoriteListTab", true},
              {4, "IspproxyAutoproxyWidget", true},
              {5, "ApiProxyWidget", false}};
  for (const bool dark : {false, true}) {
    controller_->chrome.setDark(dark);
    // The accent differs by theme, so it is looked up again after the switch; a mark still painted
    // in the other theme's colour would then fail the comparison.
    const QRgb accent = themeColor(ThemeColor::Accent, dark).rgb();
    for (const auto& tab : tabs) {
      SCOPED_TRACE(
          QStringLiteral("%1 tab %2").arg(dark ? "dark" : "light").arg(tab.tab).toStdString());
      QTest::mouseClick(bar->tab(tab.tab), Qt::LeftButton);
      EXPECT_EQ(controller_->chrome.ispProxyTabIndex().value(), tab.tab);
      EXPECT_EQ(pane_->tabViews()->currentWidget()->objectName(), tab.view);
      // isVisible is true only when the parents are shown too, which is why SetUp shows the root
      // before any test runs.
      EXPECT_EQ(pane_->bottomBar()->isVisible(), tab.bottomBar);
      // The tabs that were not clicked are checked as well: the click must also take the mark off
      // the tab that had it before.
      for (int other = 1; other <= IspProxyListTypeWidget::kTabCount; ++other) {
        const bool selected = other == tab.tab;
        EXPECT_EQ(bar->tab(other)->property("selected").toBool(), selected) << other;
        EXPECT_EQ(centreOf(bar->tabBar(other)) == accent, selected) << other;
      }
    }
  }
  // A theme switch keeps the marked tab.
  QTest::mouseClick(bar->tab(2), Qt::LeftButton);
  // The loop above ended in the dark theme, so this is a real change of theme while tab 2 is
  // marked.
  controller_->chrome.setDark(false);
  EXPECT_EQ(centreOf(bar->tabBar(2)), themeColor(ThemeColor::Accent, false).rgb());
  for (const int tab : {1, 2, 3}) {
    QTest::mouseClick(bar->tab(tab), Qt::LeftButton);
    EXPECT_NE(pane_->tabViews()->currentWidget()->findChild<QWidget*>("IspProxyFilterWidget"),
              nullptr)
        << "the list tabs begin with their filter bar";
  }
}

TEST_F(IspProxyPaneTest, InvalidAndPortForwardButtonsFollowTheStoredSignInFlag) {
  IspProxyListTypeWidget* bar = pane_->tabBar();
  const struct {
    const char* name;
    QPushButton* button;
    RootPageChrome::Overlay overlay;
  } buttons[] = {
      {"Invalid S5", bar->invalidButton(), RootPageChrome::Overlay::InvalidList},
      {"Port Forward List", bar->portForwardButton(), RootPageChrome::Overlay::PortForwardList}};
  // The start-up's flows read the stored flag too: let them finish first
  // (the bulletins come last after a sign-in; they raise the notice card).
  ASSERT_TRUE(waitUntil(
      [&] { return controller_->chrome.isOpen(RootPageChrome::Overlay::NoticeCard).value(); }));
  for (const auto& button : buttons) {
    SCOPED_TRACE(button.name);
    for (const bool stored : {true, false}) {
      // This changes the stored flag alone; the controller still holds its own signed-in state
      // from SetUp. That difference lets the test tell which of the two the buttons ask.
      root_->services().storage.saveIsLogin(stored);
      // The round with the flag set leaves the overlay open. Closed here, it can be open after the
      // click only if that click opened it.
      controller_->chrome.close(button.overlay);
      QTest::mouseClick(button.button, Qt::LeftButton);
      EXPECT_EQ(controller_->chrome.isOpen(button.overlay).value(), stored);
      // The sign-in dialog opens on the next turn of the event loop.
      if (stored) {
        // Without this turn of the event loop the null check would pass even when a dialog had
        // been queued.
        QCoreApplication::processEvents();
        EXPECT_EQ(root_->homePage()->loginPage(), nullptr)
            << "signed in as far as the controller knows, the stored flag decides";
      } else {
        EXPECT_TRUE(waitUntil([&] { return root_->homePage()->loginPage() != nullptr; }));
        // A periodic request that met the cleared flag meanwhile has asked
        // for the dialog too: let it find this one before it is closed.
        root_->services().storage.saveIsLogin(true);
        QCoreApplication::processEvents();
      }
      // Takes the sign-in dialog away, so that the next button's first round, which expects no
      // login page, does not find this one.
      root_->dialogs()->closeTop();
    }
  }

  PartProbe::markInvalidLines(*controller_->today, false, "3");
  EXPECT_FALSE(bar->invalidBadge()->isVisible()) << "a count alone shows no badge";
  EXPECT_FALSE(bar->invalidButton()->property("alert").toBool());
  PartProbe::markInvalidLines(*controller_->today, true, "3");
  EXPECT_TRUE(bar->invalidBadge()->isVisible());
  EXPECT_EQ(bar->invalidBadge()->text(), "3");
  EXPECT_TRUE(bar->invalidButton()->property("alert").toBool());
}

TEST_F(IspProxyPaneTest, BottomBarShowsItsValuesAndOpensWhatItNames) {
  IspProxyBottomWidget* bottom = pane_->bottomBar();
  // 100 is the amount shown with fresh settings, before anything was chosen.
  EXPECT_EQ(bottom->extractNumBox()->text(), "100 IPs");
  QTest::mouseClick(bottom->extractNumBox(), Qt::LeftButton);
  QTest::mouseClick(bottom->extractNumBox(), Qt::LeftButton);
  EXPECT_TRUE(controller_->chrome.isOpen(RootPageChrome::Menu::ExtractNum).value())
      << "a second tap keeps it open";
  QTest::mouseClick(bottom->localAddressBox(), Qt::LeftButton);
  EXPECT_TRUE(controller_->chrome.isOpen(RootPageChrome::Menu::LocalAddress).value());
  // Opening one menu closes the other: ExtractNum was open up to the click on the address box.
  EXPECT_FALSE(controller_->chrome.isOpen(RootPageChrome::Menu::ExtractNum).value());
  EXPECT_EQ(bottom->localAddressBox()->text(), controller_->localAddress.value());

  QTest::mouseClick(bottom->lanHelpButton(), Qt::LeftButton);
  EXPECT_EQ(root_->overlay()->text(),
            "Other devices in the local network can use this IP address for network proxy");

  // The start-up's own address lookup has to finish first. Its late answer could otherwise end the
  // second wait below and hide a check button that does nothing.
  ASSERT_TRUE(waitUntil([&] { return controller_->providerData->localIp().value() != "----"; }));
  // Puts the placeholder back, so that the next wait ends only when a new address has replaced it.
  PartProbe::showPublicAddress(*controller_->providerData, "----");
  QTest::mouseClick(bottom->checkButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return controller_->providerData->localIp().value() != "----"; }));
  EXPECT_EQ(bottom->localIpLabel()->text(),
            "Local IP: " + controller_->providerData->localIp().value());

  QTest::mouseClick(bottom->countryCodeButton(), Qt::LeftButton);
  // The recorder collects the opened addresses from the start of the test, so a size of 1 also
  // shows that none of the earlier clicks opened a page.
  ASSERT_EQ(browser_.opened.size(), 1);
  EXPECT_EQ(browser_.opened.front().path(), "/locations");

  // The hover tint is the light theme's only; the pointer stays marked
  // across a switch of the theme.
  for (const bool dark : {false, true}) {
    controller_->chrome.setDark(dark);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(bottom->checkButton(), &enter);
    EXPECT_EQ(bottom->checkButton()->property("tinted").toBool(), !dark);
    controller_->chrome.setDark(!dark);
    EXPECT_EQ(bottom->checkButton()->property("tinted").toBool(), dark);
    controller_->chrome.setDark(dark);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bottom->checkButton(), &leave);
    EXPECT_FALSE(bottom->checkButton()->property("tinted").toBool());
  }
}

TEST(LineListCells, AddressesAreMaskedAfterTheirSecondPart) {
  // Two parts stay and two masks follow, however many parts were cut: "1.2.3" has one part to hide
  // and still ends in two masks. With fewer than three dotted parts nothing changes, which also
  // leaves an IPv6 address as it is.
  const struct {
    const char* ip;
    const char* shown;
  } cases[] = {{"203.0.113.7", "203.0.***.***"}, {"1.2.3.4", "1.2.***.***"},
               {"1.2.3", "1.2.***.***"},         {"1.2", "1.2"},
               {"no dots", "no dots"},           {"", ""},
               {"2001:db8::1", "2001:db8::1"}};
  for (const auto& row : cases) {
    LineModel line;
    line.ip = row.ip;
    EXPECT_EQ(lineListCell(line, LineColumn::ProxyIp, Qt::DisplayRole).toString(), row.shown)
        << row.ip;
  }
  // Only the country is set, so the other cells show what a line without values gives: 32 for the
  // ping and an empty text for the zip.
  LineModel bare;
  bare.country = "us";
  EXPECT_EQ(lineListCell(bare, LineColumn::Ping, Qt::DisplayRole).toString(), "32");
  EXPECT_EQ(lineListCell(bare, LineColumn::Zip, Qt::DisplayRole).toString(), "");
  // A flag is a pair of regional indicator letters, counted from U+1F1E6 for A. U is 20 letters
  // further on, U+1F1FA, and S is 18 further on, U+1F1F8; the lower-case code "us" has to give the
  // same pair.
  EXPECT_EQ(lineListCell(bare, LineColumn::Country, kCountryFlagRole).toString(),
            QString::fromUtf8("\U0001F1FA\U0001F1F8"));
  EXPECT_EQ(lineListCell(bare, LineColumn::Country, Qt::DisplayRole).toString(), "us");
}

TEST_F(IspProxyPaneTest, RowsShowOnlyWhileSignedInAndARightPressOpensThePortMenu) {
  ASSERT_TRUE(waitForRows());
  QAbstractItemModel* model = table()->model();
  EXPECT_EQ(model->rowCount(), controller_->lines->lineList().size());
  const LineModel first = controller_->lines->lineList().at(0);
  EXPECT_EQ(model->index(0, 0).data().toString(), maskedLineIp(first.ip));
  // Together with the line above this shows that the mask hides something: the comparison with
  // maskedLineIp alone would also hold if it returned the address unchanged.
  EXPECT_NE(model->index(0, 0).data().toString(), first.ip);

  // The whole row under the pointer is shaded, in both of its shades.
  for (const int hovered : {1, 2}) {
    QTest::mouseMove(table()->viewport(), table()->visualRect(model->index(hovered, 0)).center());
    const QPoint farCell = table()->visualRect(model->index(hovered, 5)).topRight() + QPoint(-2, 2);
    EXPECT_EQ(table()->viewport()->grab().toImage().pixel(farCell),
              themeColor(ThemeColor::RowHover, false).rgb())
        << hovered;
  }

  const QPoint row = table()->visualRect(model->index(0, 3)).center();
  QTest::mousePress(table()->viewport(), Qt::LeftButton, {}, row);
  QTest::mouseRelease(table()->viewport(), Qt::LeftButton, {}, row);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a left click opens nothing";
  // Only the press is sent before the wait, so the menu has to open on the press and not on the
  // release.
  QTest::mousePress(table()->viewport(), Qt::RightButton, {}, row);
  ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), "ContextMenu");
  EXPECT_EQ(menu->actions().front()->text(), "Forward Port To Proxy");
  menu->close();
  QTest::mouseRelease(table()->viewport(), Qt::RightButton, {}, row);

  PartProbe::markSignedIn(*controller_->account, false);
  // Signed out, the table may lose its model or keep an empty one; either counts as showing no
  // rows.
  EXPECT_TRUE(table()->model() == nullptr || table()->model()->rowCount() == 0);
  EXPECT_GT(controller_->lines->lineList().size(), 0) << "the lines are still held";
  EXPECT_TRUE(lines()->header()->isVisible());
  EXPECT_EQ(lines()->header()->titleAt(0)->text(), "ProxyIP");
  PartProbe::markSignedIn(*controller_->account, true);
  // There is no wait here: the rows must return at once from the lines the controller kept,
  // without another request.
  EXPECT_EQ(table()->model()->rowCount(), controller_->lines->lineList().size());
}

// One step of a pull: a wheel or touchpad event (upward is positive), or
// the left button pressed, moved or released at a height of the rows.
struct PullStep {
  enum Kind { Wheel, Press, Move, Release } kind;
  int value;
  // Used by wheel steps alone. NoScrollPhase stands for a plain mouse wheel, whose notches have no
  // begin or end.
  Qt::ScrollPhase phase = Qt::NoScrollPhase;
};

// Pulling the list down at its top reloads it quietly with the line filter,
// once per gesture; a gesture that starts below the top, goes up, or is
// too short reloads nothing.
TEST_F(IspProxyPaneTest, PullingTheListDownAtItsTopReloadsItOncePerGesture) {
  ASSERT_TRUE(waitForRows());
  FilterModel filter = controller_->lines->proxyListFilter().value();
  // The country serves as a marker: the log check below accepts a request only if it prints
  // country=US, so a reload that dropped the filter would not be counted.
  filter.country = QStringLiteral("US");
  controller_->lines->setFilter(filter);
  using S = PullStep;
  // Amounts do not add up to more reloads: the touchpad case moves 30 + 30 + 20 = 80 between one
  // begin and one end and counts once. For drags the distance decides: from 60 to 200 is 140
  // pixels and reloads, from 60 to 80 is 20 and does not.
  const struct {
    const char* name;
    // Position of the scroll bar before the gesture. At 90 the list is below its top, and the
    // upward gesture must reload nothing even if it reaches the top on its way.
    int scrolledTo;
    QList<PullStep> steps;
    int reloads;
  } cases[] = {
      {"a wheel notch up at the top", 0, {{S::Wheel, 120}}, 1},
      {"a touchpad gesture up at the top",
       0,
       {{S::Wheel, 0, Qt::ScrollBegin},
        {S::Wheel, 30, Qt::ScrollUpdate},
        {S::Wheel, 30, Qt::ScrollUpdate},
        {S::Wheel, 20, Qt::ScrollMomentum},
        {S::Wheel, 0, Qt::ScrollEnd}},
       1},
      {"a touchpad gesture down at the top",
       0,
       {{S::Wheel, 0, Qt::ScrollBegin},
        {S::Wheel, -30, Qt::ScrollUpdate},
        {S::Wheel, 0, Qt::ScrollEnd}},
       0},
      {"a touchpad gesture up that starts below the top",
       90,
       {{S::Wheel, 0, Qt::ScrollBegin},
        {S::Wheel, 120, Qt::ScrollUpdate},
        {S::Wheel, 120, Qt::ScrollUpdate},
        {S::Wheel, 0, Qt::ScrollEnd}},
       0},
      {"a drag down from the top",
       0,
       {{S::Press, 60}, {S::Move, 90}, {S::Move, 140}, {S::Move, 200}, {S::Release, 200}},
       1},
      {"a short drag down", 0, {{S::Press, 60}, {S::Move, 80}, {S::Release, 80}}, 0},
      {"a drag up", 0, {{S::Press, 200}, {S::Move, 100}, {S::Release, 100}}, 0},
      {"a drag down that starts below the top",
       90,
       {{S::Press, 60}, {S::Move, 200}, {S::Release, 200}},
       0},
  };
  QWidget* rows = table()->viewport();
  // The drag steps go to the window, so that Qt delivers them as it does real input, and their
  // heights must be translated from the rows to the window. Wheel events are sent straight to the
  // rows and need no such step.
  const auto inWindow = [&](int y) {
    return rows->mapTo(root_.get(), QPoint(rows->width() / 2, y));
  };
  // Each case begins once the answers of the reloads before it arrived, so
  // none replaces the rows under its gesture.
  int asked = 0;
  // Counts the revisions of the line list, while asked counts the reloads expected so far. The
  // wait uses >= because other changes of the list raise the count too.
  int answered = 0;
  QObject::connect(&controller_->lines->lineList(), &ObservableListBase::revisionChanged, pane_,
                   [&] { ++answered; });
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(waitUntil([&] { return answered >= asked; }));
    table()->verticalScrollBar()->setValue(k.scrolledTo);
    // Created after the wait and after the scrolling, so the log holds just the requests that this
    // gesture starts.
    test::DebugCapture log;
    for (const PullStep& step : k.steps) {
      const QPoint at = inWindow(step.value);
      switch (step.kind) {
        case S::Wheel: {
          // A plain wheel reports only an angle, 120 for one notch, so its pixel delta stays 0. A
          // touchpad step carries its value in both deltas.
          QWheelEvent wheel(QPointF(rows->width() / 2, 60),
                            rows->mapToGlobal(QPointF(rows->width() / 2, 60)),
                            QPoint(0, step.phase == Qt::NoScrollPhase ? 0 : step.value),
                            QPoint(0, step.value), Qt::NoButton, Qt::NoModifier, step.phase, false);
          QCoreApplication::sendEvent(rows, &wheel);
          break;
        }
        case S::Press:
          QTest::mousePress(root_->windowHandle(), Qt::LeftButton, {}, at);
          break;
        case S::Move:
          QTest::mouseMove(root_->windowHandle(), at);
          break;
        case S::Release:
          QTest::mouseRelease(root_->windowHandle(), Qt::LeftButton, {}, at);
          break;
      }
    }
    // Quietly, with the line filter.
    QStringList reloads;
    for (const QString& line : log.startingWith("[MaingetLineListRequest] start")) {
      if (line.contains("country=US") && line.contains("isLoading=false")) reloads.append(line);
    }
    // The count is read directly after the last step, so a request has to start within the
    // gesture. A wrong count ends the test, since asked would no longer match what was sent.
    ASSERT_EQ(reloads.size(), k.reloads);
    asked += k.reloads;
    EXPECT_NE(root_->overlay()->mode(), OverlayWidget::Mode::Loading);
  }
  // The reloads reach the provider.
  const int before = provider_.countOf("/v2/get_line_list");
  table()->verticalScrollBar()->setValue(0);
  // The begin event itself carries the upward 120; the reload must not wait for an end event, as
  // none follows.
  QWheelEvent notch(QPointF(10, 10), rows->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::ScrollBegin, false);
  QCoreApplication::sendEvent(rows, &notch);
  EXPECT_TRUE(waitUntil([&] { return provider_.countOf("/v2/get_line_list") == before + 1; }));
}

TEST_F(IspProxyPaneTest, SortTitlesSortTheLineListAndANewListClearsTheirMarks) {
  ASSERT_TRUE(waitForRows());
  SortListHeader* header = lines()->header();
  // Reads the ping column through the table's model, so it returns the order on screen and not the
  // order in which the controller holds the lines.
  const auto pings = [&] {
    QStringList shown;
    for (int row = 0; row < table()->model()->rowCount(); ++row) {
      shown << table()->model()->index(row, 1).data().toString();
    }
    return shown;
  };
  QTest::mouseClick(header->titleAt(1), Qt::LeftButton);
  QStringList ascending = pings();
  std::sort(ascending.begin(), ascending.end(),
            [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
  EXPECT_EQ(pings(), ascending);
  QTest::mouseClick(header->titleAt(1), Qt::LeftButton);
  QStringList descending = ascending;
  std::reverse(descending.begin(), descending.end());
  // Only the first row is compared after the second press; it has to show the largest ping.
  EXPECT_EQ(pings().first(), descending.first());
  EXPECT_TRUE(controller_->lines->proxyListSortViewModel().descending(kSortPing).value());
  EXPECT_EQ(header->titleAt(6)->property("sortable").toBool(), true);

  bool fetched = false;
  controller_->lines->MaingetLineListRequest(controller_->lines->proxyListFilter().value(), false,
                                             {}, {}, [&] { fetched = true; });
  ASSERT_TRUE(waitUntil([&] { return fetched; }));
  // The second press had left ping descending, so false here means that the arrival of the new
  // list cleared the mark.
  EXPECT_FALSE(controller_->lines->proxyListSortViewModel().descending(kSortPing).value());
  QTest::mouseClick(header->titleAt(1), Qt::LeftButton);
  EXPECT_TRUE(controller_->lines->proxyListSortViewModel().ascending(kSortPing).value())
      << "the first press after a new list ascends";
}

TEST_F(IspProxyPaneTest, AThousandLinesArriveAsOneChangeOfTheRows) {
  ASSERT_TRUE(waitForRows());
  auto settings = provider_.standin().controls().lineListSettings();
  settings.maxLines = 1000;
  provider_.standin().controls().setLineListSettings(settings);
  // Both spies watch the model that already shows rows, so the first load is not counted. The
  // change must happen inside this same model object.
  QSignalSpy inserted(table()->model(), &QAbstractItemModel::rowsInserted);
  QSignalSpy reset(table()->model(), &QAbstractItemModel::modelReset);
  controller_->lines->chooseExtractNum("1000");
  ASSERT_TRUE(waitUntil([&] { return table()->model()->rowCount() == 1000; }));
  // One insertion means that the view updates once for the whole batch; a signal for each line
  // would raise this count by hundreds. No reset means that the rows already shown were not thrown
  // away.
  EXPECT_EQ(inserted.size(), 1);
  EXPECT_EQ(reset.size(), 0);
  EXPECT_EQ(pane_->bottomBar()->extractNumBox()->text(), "1000 IPs");
  table()->scrollToBottom();
  QTest::qWait(20);
  // Rows count from 0, so 999 is the last of 1000. rowAt gives -1 over empty space, so this also
  // shows that the last row reaches the bottom edge.
  EXPECT_EQ(table()->rowAt(table()->viewport()->height() - 1), 999);
}

// Saves both themes in the four languages to a folder for a person to look
// at: QT_QPA_PLATFORM=offscreen isp_proxy_pane_test
// --gtest_also_run_disabled_tests --gtest_filter='*Screens*' (KIV_SHOTS=dir).
TEST_F(IspProxyPaneTest, DISABLED_ScreensForALook) {
  ASSERT_TRUE(waitForRows());
  const QString folder = qEnvironmentVariable("KIV_SHOTS", QDir::tempPath());
  PartProbe::markInvalidLines(*controller_->today, true, "12");
  // The alert has to be registered with the dialog host before the loop asks the controller to
  // show it.
  registerInsufficientIpBalanceDialog(*root_->dialogs(), controller_->chrome, *controller_->pages);
  const TextLocale locales[] = {{"en", ""}, {"zh", "tw"}, {"vi", ""}, {"id", ""}};
  for (const TextLocale& locale : locales) {
    TranslationMgr::updateLocale(locale);
    const QString language = locale.languageCode;
    for (const bool dark : {false, true}) {
      controller_->chrome.setDark(dark);
      QTest::qWait(50);
      const QString theme = dark ? "dark" : "light";
      root_->grab().save(QStringLiteral("%1/pane-%2-%3.png").arg(folder, language, theme));

      const QPoint row = table()->visualRect(table()->model()->index(0, 2)).center();
      QTest::mousePress(table()->viewport(), Qt::RightButton, {}, row);
      // A missing menu skips its picture and does not stop the run, so the remaining pictures are
      // still saved.
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu != nullptr) {
        menu->grab().save(QStringLiteral("%1/menu-%2-%3.png").arg(folder, language, theme));
        menu->close();
      }
      QTest::mouseRelease(table()->viewport(), Qt::RightButton, {}, row);

      controller_->dialogs->showInsufficientIpBalanceAlert();
      QTest::qWait(50);
      root_->grab().save(QStringLiteral("%1/insufficient-%2-%3.png").arg(folder, language, theme));
      // Left open, the dialog would cover the pane in the next theme's picture.
      root_->dialogs()->closeTop();
    }
  }
  // The locale is shared by the whole process; without this line the tests that run afterwards in
  // it would compare their English texts with Indonesian ones.
  TranslationMgr::updateLocale(englishLocale());
}

}  // namespace
}  // namespace kiv::ui
