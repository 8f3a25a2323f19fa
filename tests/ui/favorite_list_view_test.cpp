// The favourites tab, the remark dialog and the batch-bind confirmation in
// the real root page of a signed-in user, against the stand-in: rows with
// the port each favourite is bound to, the star and the edit icon, the
// remark saved through the dialog, the tab bar's button, no rows signed
// out; the confirmation's count line in each billing mode and its ways out.
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "lang/tr.h"
#include "lang/translation_mgr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/batch_binding_part.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/new_version_view/ispProxy_widget/favoriteList_cell.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxyListType_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_favoriteList_view.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_pane.h"
#include "pages/home/view/home_group_tip_view.h"
#include "standin/user_lists.h"
#include "support/qstring_printer.h"
#include "support/root_page_fixture.h"

namespace kiv::ui {
namespace {

class FavoriteListViewTest : public RootPageTest {
 protected:
  void collectAtTheProvider(const char* ip, const char* remark) {
    standin::TodayEntry line;
    line.serial = std::string("SN-") + ip;
    line.sn = line.serial;
    line.ip = ip;
    line.country = "US";
    line.state = "TX";
    line.city = "dallas";
    line.isp = "Standin Broadband";
    provider_.standin().account().lists.addFavourite(kUser, {line, remark, 1700000000});
  }

  IspProxyFavoriteListView* list() const { return root_->findChild<IspProxyFavoriteListView*>(); }
  QTableView* table() const { return list()->table(); }
  int rows() const { return table()->model() ? table()->model()->rowCount() : 0; }
  int rowOf(const QString& ip) const {
    for (int row = 0; row < c_->favorites->favoriteList.size(); ++row) {
      if (c_->favorites->favoriteList.at(row).ip == ip) return row;
    }
    return -1;
  }
  QString cellText(const QString& ip, FavoriteColumn column) const {
    return table()->model()->index(rowOf(ip), int(column)).data().toString();
  }
  // A press on a point of a row's cell, as a user makes it.
  void pressIn(const QString& ip, FavoriteColumn column, QRect (*part)(const QRect&)) {
    const QRect cell = table()->visualRect(table()->model()->index(rowOf(ip), int(column)));
    clickOn(table()->viewport(), part(cell).center());
  }

  void openFavouritesTab() {
    auto* bar = find<IspProxyListTypeWidget>("IspProxyListTypeWidget");
    clickOn(bar->tab(3));
    ASSERT_TRUE(waitUntil([&] { return rows() == 2; }));
  }
};

TEST_F(FavoriteListViewTest, RowsTheirPortsAndTheirActions) {
  collectAtTheProvider("192.0.2.10", "old words");
  collectAtTheProvider("192.0.2.20", "");
  start(true);
  auto* unfavoriteAll = find<QPushButton>("UnfavoriteAllButton");
  EXPECT_FALSE(unfavoriteAll->isVisible()) << "only on the favourites tab";
  openFavouritesTab();
  EXPECT_TRUE(unfavoriteAll->isVisible());

  // The port column follows the port table.
  EXPECT_EQ(cellText("192.0.2.10", FavoriteColumn::BindPort), "");
  LocalStorage& storage = root_->services().storage;
  storage.saveBeginPort("50000");
  storage.savePortNum("2");
  c_->portBindings->bindRows(
      {{.type = kPortFromFavorite, .port = "50001", .ip = QString("192.0.2.10")}});
  EXPECT_EQ(cellText("192.0.2.10", FavoriteColumn::BindPort), "50001");
  EXPECT_EQ(cellText("192.0.2.10", FavoriteColumn::Online), "Online");
  EXPECT_EQ(cellText("192.0.2.10", FavoriteColumn::Remark), "old words");

  // The edit icon: the remark dialog with the current remark; "Confirm" saves.
  pressIn("192.0.2.10", FavoriteColumn::Remark, &FavoriteListCell::editIconRect);
  QWidget* dialog = view(Layer::NoteView);
  ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
  auto* field = find<QLineEdit>("RemarkField");
  EXPECT_EQ(field->text(), "old words");
  field->selectAll();
  QTest::keyClicks(field, "new words");
  clickOn(find<QPushButton>("HomeNoteViewConfirm"));
  EXPECT_FALSE(dialog->isVisible()) << "closes without waiting for the answer";
  ASSERT_TRUE(
      waitUntil([&] { return cellText("192.0.2.10", FavoriteColumn::Remark) == "new words"; }));
  EXPECT_EQ(rowOf("192.0.2.10"), 0) << "the saved favourite goes to the top";

  // "Cancel" sends nothing.
  pressIn("192.0.2.20", FavoriteColumn::Remark, &FavoriteListCell::editIconRect);
  ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
  EXPECT_EQ(field->text(), "");
  provider_.standin().requestLog().clear();
  clickOn(find<QToolButton>("HomeNoteViewCloseIcon"));
  EXPECT_FALSE(dialog->isVisible());

  // The star removes the favourite.
  pressIn("192.0.2.20", FavoriteColumn::Star, &FavoriteListCell::starRect);
  ASSERT_TRUE(waitUntil([&] { return rows() == 1; }));
  for (const auto& entry : provider_.standin().requestLog().entries()) {
    EXPECT_NE(entry.value("path", ""), "/api/update_collect_ip")
        << "the closed dialog sent nothing";
  }

  c_->account->isLogin = false;
  EXPECT_EQ(rows(), 0) << "no rows signed out";
}

// The longer languages leave the tab bar little room for the button's
// words: they take two lines there, and the row still fits.
TEST_F(FavoriteListViewTest, TheTabBarFitsTheFavouritesButtonInEveryLanguage) {
  start(true);
  auto* bar = find<IspProxyListTypeWidget>("IspProxyListTypeWidget");
  clickOn(bar->tab(3));
  QPushButton* button = bar->unfavoriteAllButton();
  const TextLocale locales[] = {{"en", ""}, {"zh", "tw"}, {"vi", ""}, {"id", ""}};
  for (const TextLocale& locale : locales) {
    SCOPED_TRACE(locale.languageCode.toStdString());
    TranslationMgr::updateLocale(locale);
    // The bar fits its row again once the new texts have been laid out.
    const auto words = [&] { return button->text().split('\n').join(' '); };
    const auto settled = [&] {
      return words() == trKey("Unfavorite All Offline IP") &&
             button->width() >= button->sizeHint().width() &&
             bar->layout()->sizeHint().width() <= bar->width();
    };
    EXPECT_TRUE(waitUntil(settled))
        << "the words show whole and the row fits: " << button->text().toStdString();
    EXPECT_TRUE(button->isVisible());
    EXPECT_LE(button->text().count('\n'), 1);
  }
  TranslationMgr::updateLocale(englishLocale());
}

TEST_F(FavoriteListViewTest, TheBatchConfirmationSaysWhatTheRangeCosts) {
  start(true);
  QWidget* tip = view(Layer::GroupTip);
  const struct {
    const char* name;
    bool ipBilling;
    const char* closeWith;
    const char* line;
  } cases[] = {
      {"IP billing", true, "HomeGroupTipViewCancel", "The number of IPs to consume is:10"},
      {"traffic billing", false, "HomeGroupTipViewCloseIcon", "Batch-bound IP count:10"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    c_->account->isIpBilling = row.ipBilling;
    c_->batchBinding->batchBindCountText = "10";
    c_->chrome.open(RootPageChrome::Overlay::GroupTip);
    ASSERT_TRUE(tip->isVisible());
    const QRect panel = placeOf(find("HomeGroupTipViewPanel"));
    EXPECT_EQ(panel.size(), HomeGroupTipView::kPanelSize);
    EXPECT_EQ(panel.center(), root_->rect().center());
    EXPECT_EQ(find<QLabel>("BatchCountLine")->text(), row.line);
    clickOn(find(row.closeWith));
    EXPECT_FALSE(tip->isVisible());
    EXPECT_FALSE(c_->batchBinding->isBatchBinding.value()) << "closing binds nothing";
  }
}

}  // namespace
}  // namespace kiv::ui
