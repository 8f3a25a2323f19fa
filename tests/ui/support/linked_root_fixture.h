#pragma once

// A real root page over the real engine: the program's window on the linked
// engine's channel hub, with a stored sign-in, so that its start signs in
// and starts the engine as a customer's start does.

#include <QApplication>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

#include "app/my_app.h"
#include "linked_engine_fixture.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/view/home_page.h"
#include "sign_in.h"

namespace kiv::ui {

class LinkedRootTest : public LinkedEngineTest {
 protected:
  using LinkedEngineTest::LinkedEngineTest;

  void SetUp() override {
    LinkedEngineTest::SetUp();
    ASSERT_TRUE(store_.isValid());
    root_ = std::make_unique<MyApp>(
        AppOptions{.hub = &hub_, .settingsFile = store_.path() + "/settings.ini", .ports = ports_});
  }

  void TearDown() override {
    root_.reset();
    LinkedEngineTest::TearDown();
  }

  // The root's own settings, to store what its start reads.
  LocalStorage& rootStorage() { return root_->services().storage; }

  // Stores a sign-in and builds the window at 1200 x 720, not yet shown.
  void buildSignedIn() {
    test::storeSignIn(root_->services().repository, rootStorage());
    root_->resize(1200, 720);
    root_->build(englishLocale());
    c_ = root_->homePage()->controller();
  }
  // Shows the window and waits for the engine its start runs.
  void showAndAwaitEngine() {
    root_->show();
    ASSERT_TRUE(test::waitUntil([&] { return engineServes(root_->services()); }, 30000))
        << "sign-in starts the engine";
  }
  void startSignedIn() {
    buildSignedIn();
    showAndAwaitEngine();
  }

  // Right press on a row of a list, then the one port its port menu offers,
  // as a customer picks it; `port` is the port the menu should offer free.
  void pickTheOnePortOfTheRowMenu(QTableView* table, int column, const QString& port) {
    const QPoint row = table->visualRect(table->model()->index(0, column)).center();
    QTest::mousePress(table->viewport(), Qt::RightButton, {}, row);
    ASSERT_TRUE(test::waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    auto* ports = menu->findChild<QMenu*>("ContextSubmenu");
    ASSERT_NE(ports, nullptr);
    ASSERT_EQ(ports->actions().size(), 1);
    QAction* offered = ports->actions().front();
    EXPECT_EQ(offered->text(), port + "(free)");
    offered->trigger();
    menu->close();
    QTest::mouseRelease(table->viewport(), Qt::RightButton, {}, row);
  }

  QTemporaryDir store_;
  std::unique_ptr<MyApp> root_;
  HomePageController* c_ = nullptr;
};

}  // namespace kiv::ui
