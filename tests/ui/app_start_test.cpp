// The user interface's start inside a host window: window, root page,
// overlay, stored language and the initial bindings.
#include "app/app_start.h"
#include "app/my_app.h"
#include "app/overlay_widget.h"
#include "channels/channel_hub.h"
#include "common/base_get_controller.h"
#include "common/host_channels.h"
#include "common/initial_binding.h"
#include "common/instance_registry.h"
#include "common/start_locale.h"
#include "http/request_repository.h"
#include "pages/home/controller/home_page_controller.h"
#include "lang/tr.h"
#include "pages/home/view/home_page.h"
#include "utils/key_value_store.h"
#include "utils/overlay.h"
#include "utils/platform/launch_at_login.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTest>

namespace {

using namespace kiv::ui;

TEST(StartApplication, BuildsTheRootPageIntoAShown1200By720Window) {
  QMainWindow window;
  kiv::channels::ChannelHub hub;
  ASSERT_TRUE(startApplication({&window, &hub}));

  auto* root = qobject_cast<MyApp*>(window.centralWidget());
  ASSERT_NE(root, nullptr);
  EXPECT_NE(root->findChild<HomePage*>("HomePage"), nullptr);
  EXPECT_EQ(hostChannelHub(), &hub);
  EXPECT_EQ(root->startLocale(), englishLocale());
  // The root page looks the home controller up, which starts the user
  // interface through the shared repository.
  EXPECT_TRUE(InstanceRegistry::global().isCreated<HomePageController>());
  EXPECT_EQ(root->homePage()->controller()->request,
            InstanceRegistry::global().find<RequestRepository>());

  EXPECT_EQ(window.size(), QSize(1200, 720));
  EXPECT_EQ(window.minimumSize(), QSize(1200, 720));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, 10000));
  EXPECT_TRUE(LaunchAtLogin::instance().enable());
  EXPECT_TRUE(LaunchAtLogin::instance().isEnabled());
  EXPECT_TRUE(LaunchAtLogin::instance().disable());

  delete window.takeCentralWidget();
  EXPECT_FALSE(InstanceRegistry::global().isRegistered<RequestRepository>());
  EXPECT_FALSE(InstanceRegistry::global().isRegistered<HomePageController>());
  EXPECT_EQ(Overlay::presenter(), nullptr);
}

TEST(StartApplication, RefusesWithoutAWindow) {
  kiv::channels::ChannelHub hub;
  EXPECT_FALSE(startApplication({nullptr, &hub}));
}

struct LocaleCase {
  const char* name;
  std::optional<QString> stored;
  TextLocale expected;
};
std::ostream& operator<<(std::ostream& out, const LocaleCase& c) { return out << c.name; }

class StartLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(StartLocale, ComesFromTheStoredLanguage) {
  KeyValueStore& store = KeyValueStore::shared();
  if (GetParam().stored) {
    store.setText("LanguageModel", *GetParam().stored);
  } else {
    store.remove("LanguageModel");
  }
  EXPECT_EQ(readStartLocale(), GetParam().expected);
  store.remove("LanguageModel");
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartLocale,
    ::testing::Values(
        LocaleCase{"nothing_stored", std::nullopt, {"en", ""}},
        LocaleCase{"traditional_chinese",
                   QString(R"({"name":"中文繁體","languageCode":"zh","countryCode":"tw"})"),
                   {"zh", "tw"}},
        LocaleCase{"english",
                   QString(R"({"name":"English","languageCode":"en","countryCode":""})"),
                   {"en", ""}},
        LocaleCase{"not_json", QString("zh_tw"), {"en", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MyApp, ShowsTheTextsOfItsStartLocale) {
  {
    MyApp root({"zh", "tw"});
    root.build();
    EXPECT_EQ(trKey("Log Out"), QString::fromUtf8("退出"));
  }
  MyApp english(englishLocale());
  english.build();
  EXPECT_EQ(trKey("Log Out"), "Log Out");
}

TEST(Overlay, ToastsShowOverTheRootPageAndGoAwayByThemselves) {
  MyApp root(englishLocale());
  root.resize(1200, 720);
  root.build();
  root.show();
  OverlayWidget* overlay = root.overlay();
  ASSERT_EQ(Overlay::presenter(), overlay);
  EXPECT_EQ(overlay->style().toastMilliseconds, 2000);
  EXPECT_EQ(overlay->style().indicatorSize, 45);

  Overlay::show();
  EXPECT_EQ(overlay->mode(), OverlayWidget::Mode::Loading);
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_EQ(overlay->geometry(), root.rect());

  Overlay::showError("Connection timed out!");
  EXPECT_EQ(overlay->mode(), OverlayWidget::Mode::Toast);
  EXPECT_EQ(overlay->toastKind(), ToastKind::Error);
  EXPECT_EQ(overlay->text(), "Connection timed out!");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isVisible(); }, 20000));
  EXPECT_EQ(overlay->mode(), OverlayWidget::Mode::Hidden);

  Overlay::show("Loading");
  Overlay::dismiss();
  EXPECT_FALSE(overlay->isVisible());
}

// A controller that, like the home controller, reaches the provider
// through the registry's repository.
class SampleController : public BaseGetController {
 public:
  int inits = 0;
  void onInit() override {
    BaseGetController::onInit();
    ++inits;
  }
};

TEST(InitialBinding, CreatesOnFirstLookupAndSharesTheRepository) {
  InstanceRegistry::global().reset();
  InitialBinding::dependencies(InstanceRegistry::global());
  InstanceRegistry::global().lazyPut<SampleController>(
      [] { return std::make_unique<SampleController>(); });
  EXPECT_FALSE(InstanceRegistry::global().isCreated<SampleController>());
  EXPECT_FALSE(InstanceRegistry::global().isCreated<RequestRepository>());

  auto* controller = InstanceRegistry::global().find<SampleController>();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->inits, 1);
  EXPECT_EQ(controller->request, InstanceRegistry::global().find<RequestRepository>());
  EXPECT_NE(controller->request, nullptr);
  EXPECT_EQ(InstanceRegistry::global().find<SampleController>(), controller);
  EXPECT_EQ(controller->inits, 1);
  InstanceRegistry::global().reset();
}

}  // namespace
