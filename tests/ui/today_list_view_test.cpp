// The today tab, the port-check tip, the invalid-line list and the return
// result dialogs in a real window against the stand-in: which rows show,
// the tag column, what a row's controls open, and dialogs that only their
// own button closes.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include "pages/home/controller/account_part.h"
#include "pages/home/controller/navigation_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/today_list_part.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxyTodayList_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/todayList_cell.h"
#include "pages/home/view/return_ip_result_dialog.h"
#include "support/part_probe.h"
#include "support/qstring_printer.h"
#include "support/root_page_fixture.h"
#include "widget/overlay_widget.h"
#include "widget/row_table.h"

namespace kiv::ui {
namespace {

TodayListModel todayEntry(const char* ip, const char* status, int type, bool bound = false) {
  TodayListModel entry;
  entry.ip = QString::fromLatin1(ip);
  entry.sn = QStringLiteral("sn-") + entry.ip;
  entry.bind_time = QString::number(QDateTime::currentSecsSinceEpoch() - 60);
  entry.status = QString::fromLatin1(status);
  entry.type = type;
  entry.isBind = bound;
  if (bound) entry.BindPort = QStringLiteral("1");
  entry.usable = true;
  return entry;
}

class TodayListViewTest : public RootPageTest {
 protected:
  // Signed out at start (no merge of the provider's list runs beside the
  // test), then shown as signed in; the today tab selected.
  void SetUp() override {
    start(false);
    root_->dialogs()->closeTop();  // the sign-in dialog of a signed-out start
    c_->navigation->ispProxyTopNavigationClick(2, false);
    list_ = root_->findChild<IspProxyTodayListWidget*>();
    ASSERT_NE(list_, nullptr);
  }

  int shownRows() const {
    return list_->table()->model() ? list_->table()->model()->rowCount() : 0;
  }
  int tagWidth() const { return list_->table()->columnWidth(int(TodayColumn::Tags)); }

  // A press on a row's control (star, "Check", "Apply") where the user sees it.
  void clickControl(int row, TodayColumn column) {
    RowTable* table = list_->table();
    const QModelIndex index = table->model()->index(row, int(column));
    const QRect control =
        table->cell()->controlRect(table->visualRect(index), index, table->fontMetrics());
    ASSERT_FALSE(control.isEmpty());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, control.center());
  }
  void rightPress(int row) {
    RowTable* table = list_->table();
    const QPoint at = table->visualRect(table->model()->index(row, 1)).center();
    QTest::mousePress(table->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(table->viewport(), Qt::RightButton, {}, at);
  }
  QString toast() const { return root_->overlay()->text(); }

  IspProxyTodayListWidget* list_ = nullptr;
};

TEST_F(TodayListViewTest, RowsFollowTheSignInAndTheOfflineSwitch) {
  c_->today->showEntries(QList<TodayListModel>{
      todayEntry("10.1.0.1", "Online", 4), todayEntry("10.1.0.2", "Offline", 1),
      todayEntry("10.1.0.3", "online", 0), todayEntry("10.1.0.4", "", 3)});
  EXPECT_EQ(shownRows(), 0) << "signed out: no rows";
  PartProbe::markSignedIn(*c_->account, true);
  EXPECT_EQ(shownRows(), 4);

  // Each list tab has its filter bar; the today tab's shows the switch.
  QWidget* offlineSwitch = find("TodayListTab")->findChild<QWidget*>("ShowOfflineIpCheck");
  clickOn(offlineSwitch);
  ASSERT_FALSE(c_->today->showOfflineIp().value());
  EXPECT_EQ(shownRows(), 1) << "only the exact status Online stays";
  EXPECT_EQ(list_->entryAt(0).ip, "10.1.0.1");
  clickOn(offlineSwitch);
  EXPECT_EQ(shownRows(), 4);
}

TEST_F(TodayListViewTest, TheTagColumnTakesTheRoomOfTheTagsPresent) {
  PartProbe::markSignedIn(*c_->account, true);
  const struct {
    QList<int> types;
    int width;
  } cases[] = {{{4}, 77}, {{1, 3}, 77}, {{3, 0}, 44}, {{1}, 28}, {{0, 2}, 0}};
  for (const auto& c : cases) {
    QList<TodayListModel> list;
    for (int type : c.types) list.append(todayEntry("10.2.0.1", "Online", type));
    c_->today->showEntries(list);
    c_->today->sortTodayListDefault();
    // The tag flags come with a merge or a load of the stored lists.
    const bool api = std::any_of(list.begin(), list.end(),
                                 [](const auto& e) { return e.type == 1 || e.type == 4; });
    const bool traffic = std::any_of(list.begin(), list.end(),
                                     [](const auto& e) { return e.type == 3 || e.type == 4; });
    PartProbe::markTodayTags(*c_->today, api, traffic, api && traffic);
    EXPECT_EQ(tagWidth(), c.width) << c.types.size();
  }
}

TEST_F(TodayListViewTest, ARowOpensItsMenuChecksItsPortAndAsksForARefund) {
  PartProbe::markSignedIn(*c_->account, true);
  // Online, but extracted longer ago than the effective time: a binding now
  // would be freed by the next refresh.
  TodayListModel overAge = todayEntry("10.3.0.3", "Online", 0);
  overAge.bind_time = QString::number(QDateTime::currentSecsSinceEpoch() - 86400 - 60);
  c_->today->showEntries(QList<TodayListModel>{todayEntry("10.3.0.1", "Online", 0, true),
                                               todayEntry("10.3.0.2", "Offline", 0), overAge});
  // An expired line opens no menu.
  for (int row : {1, 2}) {
    SCOPED_TRACE(list_->entryAt(row).ip.toStdString());
    root_->overlay()->dismiss();
    rightPress(row);
    EXPECT_EQ(toast(), "Line expired");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  }
  rightPress(0);
  ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
  QApplication::activePopupWidget()->close();

  // "Check" shows the tip; the engine is not running, so the check fails.
  clickControl(0, TodayColumn::Status);
  QWidget* tip = view(Layer::PortCheckTip);
  ASSERT_TRUE(tip->isVisible());
  auto* message = tip->findChild<QLabel*>("TipMessage");
  ASSERT_TRUE(waitUntil([&] { return message->text() == "Detection failed"; }));
  clickOn(tip->findChild<QPushButton*>("TipOkButton"));
  EXPECT_FALSE(c_->chrome.isOpen(RootPageChrome::Overlay::PortCheckTip).value());
}

TEST_F(TodayListViewTest, TheReturnResultsStayUntilTheirOk) {
  // The provider's session, as a sign-in leaves it.
  std::optional<LoginModel> login;
  root_->services().repository.login(kUser, kPassword, {}, [&](const LoginModel& m) { login = m; });
  ASSERT_TRUE(waitUntil([&] { return login.has_value(); }));
  root_->services().storage.saveLoginModel(*login);
  root_->services().storage.saveIsLogin(true);
  PartProbe::markSignedIn(*c_->account, true);
  standin::TodayEntry dead;
  dead.ip = "10.4.0.2";
  dead.serial = "sn-10.4.0.2";
  dead.sn = dead.serial;
  dead.bindTime = QDateTime::currentSecsSinceEpoch() - 60;
  dead.online = false;
  provider_.standin().account().lists.addToday(kUser, dead);
  provider_.standin().controls().setIpBalance(41);
  c_->today->showEntries(QList<TodayListModel>{todayEntry("10.4.0.1", "Online", 0),
                                               todayEntry("10.4.0.2", "Offline", 0)});
  provider_.standin().requestLog().clear();

  const auto resultDialog = [&] {
    ReturnIpResultDialog* shown = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      shown = qobject_cast<ReturnIpResultDialog*>(root_->dialogs()->topCard());
      return shown != nullptr;
    }));
    return shown;
  };
  // An online line that is not bound is refused without asking the provider.
  clickControl(0, TodayColumn::ReturnIp);
  ReturnIpResultDialog* failed = resultDialog();
  ASSERT_NE(failed, nullptr);
  EXPECT_FALSE(failed->succeeded());
  EXPECT_EQ(failed->title()->text(), "Application failed !");
  EXPECT_TRUE(provider_.standin().requestLog().entries().empty());
  clickAt({4, 4});
  EXPECT_EQ(root_->dialogs()->topCard(), failed) << "a tap outside does not close it";
  clickOn(failed->okButton());
  EXPECT_FALSE(root_->dialogs()->isOpen());

  // A line that went offline a minute ago is refunded.
  clickControl(1, TodayColumn::ReturnIp);
  ReturnIpResultDialog* refunded = resultDialog();
  ASSERT_NE(refunded, nullptr);
  EXPECT_TRUE(refunded->succeeded());
  EXPECT_EQ(refunded->title()->text(), "Application Successful !");
  EXPECT_EQ(refunded->detail()->text(), "IPs Balance: 41 -> 42");
  clickAt({4, 4});
  EXPECT_EQ(root_->dialogs()->topCard(), refunded);
  clickOn(refunded->okButton());
  EXPECT_FALSE(root_->dialogs()->isOpen());
}

TEST_F(TodayListViewTest, TheInvalidListCountsBoundPortsAsItOpens) {
  auto* invalid = view(Layer::InvalidList);
  const auto count = [&](const char* name) { return invalid->findChild<QLabel*>(name)->text(); };
  auto* body = invalid->findChild<QStackedWidget*>();
  for (const char* port : {"40001", "40002", "40003"}) {
    c_->portBindings->bindRows(
        {{.type = kPortFromLine, .port = port, .ip = QStringLiteral("10.5.0.1")}});
  }
  c_->chrome.open(RootPageChrome::Overlay::InvalidList);
  ASSERT_TRUE(invalid->isVisible());
  EXPECT_EQ(count("BoundPortsCount"), "3");
  EXPECT_EQ(count("InvalidPortsCount"), "0");
  EXPECT_EQ(body->currentWidget()->objectName(), "InvalidListEmpty") << "No data yet";

  TodayListModel dead = todayEntry("10.5.0.1", "Offline", 0, true);
  dead.invalidTime = QStringLiteral("01-02 03:04:05");
  PartProbe::showInvalidLines(*c_->today, QList<TodayListModel>{dead, dead});
  EXPECT_EQ(count("InvalidPortsCount"), "2");
  auto* rows = invalid->findChild<RowTable*>("InvalidLineRows");
  ASSERT_EQ(body->currentWidget(), rows->parentWidget());
  EXPECT_EQ(rows->model()->index(0, 0).data().toString(), "01-02 03:04:05");

  // A port freed while the list stays open leaves the count as it was.
  c_->portBindings->freeRowInPlace(QStringLiteral("40001"));
  EXPECT_EQ(count("BoundPortsCount"), "3");
  clickOn(invalid->findChild<QToolButton*>("CloseButton"));
  EXPECT_FALSE(c_->chrome.isOpen(RootPageChrome::Overlay::InvalidList).value());
  c_->chrome.open(RootPageChrome::Overlay::InvalidList);
  EXPECT_EQ(count("BoundPortsCount"), "2");
}

}  // namespace
}  // namespace kiv::ui
