#pragma once

// A real root page (MyApp at 1200 x 720, shown, English) against the
// stand-in provider on loopback, started signed out (the sign-in dialog
// opens by itself), with a recording browser in place of the desktop's.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>

#include "app/my_app.h"
#include "common/macro.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/view/home_page.h"
#include "recording_browser.h"
#include "standin_provider.h"
#include "support/ports.h"
#include "widget/dialog_host.h"
#include "widget/overlay_widget.h"

namespace kiv::ui {

using test::waitUntil;

class DialogsRootTest : public ::testing::Test {
 protected:
  static constexpr char kUser[] = "alice@example.com";
  static constexpr char kPassword[] = "secret-pw";

  void SetUp() override {
    ASSERT_TRUE(store_.isValid());
    root_ = std::make_unique<MyApp>(AppOptions{.settingsFile = store_.path() + "/settings.ini",
                                               .ports = {kEngineApiPort, test::freeUdpPort()}});
    root_->resize(1200, 720);
    root_->build(englishLocale());
    root_->show();
    controller_ = root_->homePage()->controller();
    ASSERT_TRUE(waitUntil([&] { return root_->homePage()->loginPage() != nullptr; }));
  }

  void TearDown() override { root_.reset(); }

  // Signs in through the controller and closes the sign-in dialog that the
  // signed-out start opened.
  void signIn() {
    controller_->dialogFields.loginEmailController.setText(kUser);
    controller_->dialogFields.loginPasswordController.setText(kPassword);
    controller_->account->login();
    ASSERT_TRUE(waitUntil([&] { return controller_->account->isLogin().value(); }));
    ASSERT_TRUE(waitUntil([&] { return controller_->account->ipBalance().value() > 0; }));
    while (root_->dialogs()->isOpen()) root_->dialogs()->closeTop();
  }

  // The card of the open dialog of the kind, once it is open.
  template <class Card>
  Card* openCard(DialogKind kind) {
    EXPECT_TRUE(waitUntil([&] { return root_->dialogs()->cardOf(kind) != nullptr; }));
    return qobject_cast<Card*>(root_->dialogs()->cardOf(kind));
  }
  bool isOpen(DialogKind kind) const { return root_->dialogs()->cardOf(kind) != nullptr; }

  template <class Widget>
  static Widget* child(QWidget* parent, const char* name) {
    auto* widget = parent->findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  QString toast() const { return root_->overlay()->text(); }

  int countOf(const std::string& path) { return provider_.countOf(path); }

  test::StandinProvider provider_;
  QTemporaryDir store_;
  test::RecordingBrowser browser_;
  std::unique_ptr<MyApp> root_;
  HomePageController* controller_ = nullptr;
};

}  // namespace kiv::ui
