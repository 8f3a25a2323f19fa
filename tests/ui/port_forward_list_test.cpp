// The port-forward list in a real window against the real engine and the
// stand-in: bound rows offer "free" and "Copy", "Copy All" copies every bound
// address, and a freed port no longer carries curl to the target.
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/my_app.h"
#include "pages/home/controller/binding_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/view/home_page.h"
#include "pages/home/viewmodel/list_cell_roles.h"
#include "pages/home/viewmodel/port_forward_cells.h"
#include "support/linked_root_fixture.h"
#include "support/qstring_printer.h"
#include "utils/local_storage.h"
#include "widget/list_row_cell.h"
#include "widget/overlay_widget.h"
#include "widget/row_table.h"

namespace kiv::ui {
namespace {

using test::waitUntil;

// Runs the signed-in program with a stored range of one port, so the list has one spare row beside
// the ports a test binds. The helpers find a row by its port and read it through the table's
// model, as the row number can change when a port is freed.
class PortForwardListTest : public LinkedRootTest {
 protected:
  void SetUp() override {
    LinkedRootTest::SetUp();
    // The range is stored before startSignedIn() so that it is already there when the program
    // starts.
    rootStorage().saveBeginPort(QString::number(test::freeTcpPort()));
    rootStorage().savePortNum("1");
    startSignedIn();
    // The test binds line rows 0 and 1, so two lines must have arrived.
    ASSERT_TRUE(waitUntil([&] { return c_->lines->lineList().size() >= 2; }));
    // This address is what the local address column and the copied text are later compared with.
    c_->chooseLocalAddress(QStringLiteral("127.0.0.1"));
  }

  QString bindLine(int row) {
    const QString port = QString::number(test::freeTcpPort());
    std::optional<bool> bound;
    c_->binding->MiansetPortSession(port, SetPortType::fromProxyList, std::nullopt,
                                    c_->lines->lineList().at(row), std::nullopt, {},
                                    [&](bool ok) { bound = ok; });
    // A refusal counts as false just like no answer yet, so a failed bind shows up as a wait that
    // runs out.
    EXPECT_TRUE(waitUntil([&] { return bound.value_or(false); }));
    return port;
  }

  // Looked up on each call and null while no such table exists, so callers wait for it first.
  RowTable* rows() const { return root_->findChild<RowTable*>("PortForwardRows"); }

  // Gives the row in the controller's list, which the helpers below use as the model's row too, so
  // both must keep the same order. A port not in the list gives -1.
  int rowOf(const QString& port) const {
    for (int row = 0; row < c_->portBindings->portForwardList().size(); ++row) {
      if (c_->portBindings->portForwardList().at(row).port == port) return row;
    }
    return -1;
  }

  QString cellText(const QString& port, PortColumn column) const {
    return rows()->model()->index(rowOf(port), int(column)).data().toString();
  }
  // A freed port outside the stored range leaves the list; one inside shows "Free".
  bool isFree(const QString& port) const {
    // The row test comes first so that no cell is read for row -1.
    return rowOf(port) < 0 || cellText(port, PortColumn::Status) == "Free";
  }
  bool hasButton(const QString& port, PortColumn column) const {
    return rows()->model()->index(rowOf(port), int(column)).data(kCellButtonRole).isValid();
  }

  // Where the button of a cell lies, scrolled into view.
  QPoint buttonOf(const QString& port, PortColumn column) {
    RowTable* table = rows();
    const QModelIndex index = table->model()->index(rowOf(port), int(column));
    // visualRect() depends on the scroll position, so scrolling has to come before the rectangle
    // is taken.
    table->scrollTo(index);
    const QRect button =
        table->cell()->controlRect(table->visualRect(index), index, table->fontMetrics());
    // An empty rectangle means that the cell has no button, and its centre would be no place to
    // click.
    EXPECT_FALSE(button.isEmpty());
    return button.center();
  }
  // A click on the button of a cell, where the user sees it.
  void clickButton(const QString& port, PortColumn column) {
    QTest::mouseClick(rows()->viewport(), Qt::LeftButton, {}, buttonOf(port, column));
  }
};

TEST_F(PortForwardListTest, FreeOneCopyAndFreeAllThroughTheEngine) {
  const QString first = bindLine(0);
  const QString second = bindLine(1);
  // Proves that the port carries traffic before it is freed, so the failed curl later on means
  // something.
  ASSERT_EQ(curlThrough(first, target()), std::optional<std::string>(kTargetBody));
  c_->chrome.open(RootPageChrome::Overlay::PortForwardList);
  ASSERT_TRUE(waitUntil([&] { return rows() && rows()->isVisible(); }));

  // The start of the stored range, which no line was bound to, serves as the free row.
  const QString spare = root_->services().storage.getBeginPort();
  EXPECT_EQ(cellText(first, PortColumn::Status), "Used");
  EXPECT_EQ(cellText(first, PortColumn::LocalIp), "127.0.0.1");
  EXPECT_EQ(cellText(first, PortColumn::BindIp), c_->lines->lineList().at(0).ip);
  EXPECT_TRUE(hasButton(first, PortColumn::Operate));
  EXPECT_EQ(cellText(spare, PortColumn::Status), "Free");
  EXPECT_EQ(cellText(spare, PortColumn::BindIp), "");
  EXPECT_FALSE(hasButton(spare, PortColumn::Operate)) << "a free row offers no free";
  EXPECT_FALSE(hasButton(spare, PortColumn::Copy)) << "and no copy";

  // A button acts when released over it: pressed, then released off it
  // (on the row's address), it does nothing.
  QGuiApplication::clipboard()->setText("before");
  // Both buttons go through the same press and release. An unchanged clipboard speaks for Copy,
  // while the missing loading overlay and the "Used" status speak for Operate.
  for (const PortColumn column : {PortColumn::Copy, PortColumn::Operate}) {
    SCOPED_TRACE(int(column));
    const QModelIndex address = rows()->model()->index(rowOf(first), int(PortColumn::LocalIp));
    QTest::mousePress(rows()->viewport(), Qt::LeftButton, {}, buttonOf(first, column));
    // The release point is worked out after buttonOf() has scrolled the table, so it matches what
    // is on screen.
    QTest::mouseRelease(rows()->viewport(), Qt::LeftButton, {},
                        rows()->visualRect(address).center());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_NE(root_->overlay()->mode(), OverlayWidget::Mode::Loading) << "no free asked for";
    EXPECT_EQ(cellText(first, PortColumn::Status), "Used");
  }

  clickButton(first, PortColumn::Copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "127.0.0.1:" + first);

  clickButton(first, PortColumn::Operate);
  // Freeing goes through the engine and ends later, so the row is polled.
  ASSERT_TRUE(waitUntil([&] { return isFree(first); }));
  EXPECT_FALSE(curlThrough(first, target()).has_value()) << "the engine freed the port";
  // Freeing one port must leave the other one working.
  EXPECT_EQ(curlThrough(second, target()), std::optional<std::string>(kTargetBody));

  QTest::mouseClick(root_->findChild<QPushButton*>("CopyAllButton"), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "127.0.0.1:" + second + "\n");

  QTest::mouseClick(root_->findChild<QPushButton*>("FreeAllButton"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return isFree(second); }));
  EXPECT_FALSE(curlThrough(second, target()).has_value()) << "the engine freed every port";
  // Covers the rows that remain, such as the spare one, since freed ports outside the range have
  // left the list.
  for (const PortForwardModel& row : c_->portBindings->portForwardList().value()) {
    EXPECT_FALSE(row.isUsed()) << row.port.toStdString();
  }
  EXPECT_TRUE(rows()->isVisible()) << "freeing does not close the list";
}

}  // namespace
}  // namespace kiv::ui
