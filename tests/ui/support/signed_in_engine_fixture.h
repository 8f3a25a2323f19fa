#pragma once

// A home controller signed in to the stand-in with the real engine behind
// it: the engine serves on 127.0.0.1 and the line list is loaded.

#include <optional>

#include "common/instance_registry.h"
#include "initial_binding.h"
#include "linked_engine_fixture.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/binding_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/line_list_part.h"

namespace kiv::ui {

class SignedInEngineTest : public LinkedEngineTest {
 protected:
  void SetUp() override {
    LinkedEngineTest::SetUp();
    services_.services().delays.engineStopMs = 0;
    InitialBinding::dependencies(registry_, services_.services());
    controller_ = registry_.find<HomePageController>();
    controller_->localAddress = "127.0.0.1";
    signIn();
  }

  void TearDown() override {
    registry_.reset();
    LinkedEngineTest::TearDown();
  }

  Delays& delays() { return services_.services().delays; }

  // Signs in with the sign-in fields, as the dialog does, and waits for the
  // engine and for at least `lines` lines.
  void signIn(int lines = 5) {
    controller_->dialogFields.loginEmailController.setText("alice@example.com");
    controller_->dialogFields.loginPasswordController.setText("secret-pw");
    bool signedIn = false;
    controller_->account->login([&] { signedIn = true; });
    ASSERT_TRUE(test::waitUntil([&] { return signedIn; }));
    ASSERT_TRUE(test::waitUntil([&] { return engineServes(); }, 30000))
        << "sign-in starts the engine";
    ASSERT_TRUE(test::waitUntil([&] { return controller_->lines->lineList().size() >= lines; }));
  }

  // Binds a line of the list to a fresh local port; the port.
  QString bindLine(int row) {
    const QString port = QString::number(test::freeTcpPort());
    std::optional<bool> bound;
    controller_->binding->MiansetPortSession(port, SetPortType::fromProxyList, std::nullopt,
                                             controller_->lines->lineList().at(row), std::nullopt,
                                             {}, [&](bool ok) { bound = ok; });
    EXPECT_TRUE(test::waitUntil([&] { return bound.has_value(); }));
    EXPECT_TRUE(bound.value_or(false)) << effects_.errors.join('\n').toStdString();
    return port;
  }

  InstanceRegistry registry_;
  HomePageController* controller_ = nullptr;
};

}  // namespace kiv::ui
