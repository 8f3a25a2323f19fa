// The port list of a line's menu as a customer opens it: a right press on a
// row of the themed root page, then the pointer resting on "Forward Port To
// Proxy" or the Right key. Whatever the length of the port range, the list
// opens beside its entry, in one column, inside the screen, in the range's
// order, and the wheel and the arrow keys reach its last port.
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QWheelEvent>

#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/settings_part.h"
#include "pages/home/viewmodel/home_setting_view_model.h"
#include "support/root_page_fixture.h"
#include "widget/list_row_cell.h"

namespace kiv::ui {
namespace {

// The screen the tests run on (see CMakeLists.txt), as large as the window.
constexpr QSize kScreen{1200, 720};
constexpr int kPortListHeight = 330;

class PortSubmenu : public RootPageTest {
 protected:
  // Stores a port range of `count` ports from 50000, as "Used" does.
  void usePortRange(int count) {
    c_->homeSettingViewModel->beginPortController.setText(QStringLiteral("50000"));
    c_->homeSettingViewModel->portNumController.setText(QString::number(count));
    c_->settingsPane->savePortRange();
    ASSERT_EQ(c_->portBindings->portForwardList().size(), count);
  }

  QTableView* lineRows() const { return qobject_cast<QTableView*>(onScreen("LineListView")); }

  // Opens the menu of the lowest row that shows whole, as a right press does.
  QMenu* openRowMenu() {
    QTableView* rows = lineRows();
    if (rows == nullptr) return nullptr;
    const int row = rows->rowAt(rows->viewport()->height() - ListRowCell::kRowHeight);
    const QPoint at = rows->visualRect(rows->model()->index(row, 3)).center();
    QTest::mouseMove(rows->viewport(), at);
    QTest::mousePress(rows->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(rows->viewport(), Qt::RightButton, {}, at);
    if (!waitUntil([] { return QApplication::activePopupWidget() != nullptr; })) return nullptr;
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }
};

void saveScreen(const QString& name) {
  const QString folder = qEnvironmentVariable("KIV_SHOT_DIR");
  if (folder.isEmpty()) return;
  QTest::qWait(50);  // the menus draw themselves
  QGuiApplication::primaryScreen()->grabWindow(0).save(folder + "/" + name + ".png");
}

TEST_F(PortSubmenu, OpensBesideItsEntryInOneColumnAndReachesItsLastPort) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_GE(screen->size().width(), kScreen.width());
  ASSERT_GE(screen->size().height(), kScreen.height());
  start(true);
  c_->chrome.close(RootPageChrome::Overlay::NoticeCard);
  ASSERT_TRUE(waitUntil([&] { return lineRows() && lineRows()->model()->rowCount() > 12; }));

  for (const int count : {30, 500}) {
    usePortRange(count);
    for (const bool byKey : {false, true}) {
      const QString name =
          QStringLiteral("%1 ports by %2").arg(count).arg(byKey ? "key" : "pointer");
      SCOPED_TRACE(name.toStdString());
      QMenu* menu = openRowMenu();
      ASSERT_NE(menu, nullptr);
      QAction* forward = menu->actions().first();
      QMenu* submenu = forward->menu();
      ASSERT_NE(submenu, nullptr);
      const QRect entry(menu->mapToGlobal(menu->actionGeometry(forward).topLeft()),
                        menu->actionGeometry(forward).size());
      if (byKey) {
        QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), forward);
        QTest::keyClick(menu, Qt::Key_Right);
      } else {
        QTest::mouseMove(menu, menu->actionGeometry(forward).center());
      }
      ASSERT_TRUE(waitUntil([&] { return submenu->isVisible(); }));
      saveScreen(QString(name).replace(' ', '-'));

      const QRect place = submenu->geometry();
      const QRect available = screen->availableGeometry();
      EXPECT_TRUE(available.contains(place)) << "inside the screen";
      EXPECT_LE(place.height(), kPortListHeight);
      EXPECT_NEAR(place.left(), entry.right(), 4) << "beside its entry";
      EXPECT_TRUE(place.top() <= entry.top() && place.bottom() >= entry.bottom())
          << "level with its entry";
      EXPECT_EQ(place.top(), std::min(entry.top(), available.bottom() - place.height() + 1))
          << "moved up just enough";

      const QList<QAction*> ports = submenu->actions();
      ASSERT_EQ(ports.size(), count);
      EXPECT_EQ(ports.first()->text(), "50000(free)");
      EXPECT_EQ(ports.last()->text(), QStringLiteral("%1(free)").arg(50000 + count - 1));
      // What is drawn: one row per port, in the range's order, one under another.
      auto* rows = submenu->findChild<QListWidget*>();
      ASSERT_NE(rows, nullptr);
      ASSERT_EQ(rows->count(), count);
      EXPECT_EQ(rows->item(count - 1)->text(), ports.last()->text());
      const int column = rows->visualItemRect(rows->item(0)).x();
      for (int row = 0; row < count; ++row) {
        ASSERT_EQ(rows->visualItemRect(rows->item(row)).x(), column) << "one column, row " << row;
      }

      const auto lastShown = [&] {
        return rows->viewport()->rect().contains(rows->visualItemRect(rows->item(count - 1)));
      };
      ASSERT_FALSE(lastShown());
      if (byKey) {
        ASSERT_EQ(QApplication::focusWidget(), rows) << "the keys go to the list";
        for (int press = 0; press < count && rows->currentRow() != count - 1; ++press) {
          QTest::keyClick(rows, Qt::Key_Down);
        }
        EXPECT_EQ(rows->currentRow(), count - 1);
      } else {
        // The pointer goes over to the list and the wheel turns there.
        const QPoint inside = rows->viewport()->rect().center();
        QTest::mouseMove(rows->viewport(), inside);
        for (int notch = 0; notch < count && !lastShown(); ++notch) {
          QWheelEvent wheel(inside, rows->viewport()->mapToGlobal(inside), {}, {0, -120},
                            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
          QApplication::sendEvent(rows->viewport(), &wheel);
        }
      }
      EXPECT_TRUE(lastShown()) << "the last port is reached";
      EXPECT_TRUE(submenu->isVisible());
      EXPECT_EQ(submenu->geometry(), place) << "the list scrolls, the menu stays";
      saveScreen(QString(name + " last").replace(' ', '-'));
      menu->close();
      ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    }
  }
}

}  // namespace
}  // namespace kiv::ui
